// Starting other programs. A program is always started from an argument vector and
// never through a shell, so no byte of an argument (a space, a quote, a ';', a '$')
// can change what runs: each argument reaches the program exactly as given.
//
// The child gets the parent's standard output and error, standard input from
// /dev/null, no other descriptor of ours, default signal handling and an empty
// signal mask.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kv::platform {

struct ProcessStart {
  int pid = -1;   // the new process, or -1
  int error = 0;  // an errno value when the start failed (ENOENT: no such program)
};

// argv[0] names the program; without a '/' it is looked up on PATH. An empty vector
// fails with EINVAL.
ProcessStart Process_Start(const std::vector<std::string>& argv);

// The wait status (as waitpid gives it) once the process has ended, else nullopt.
// A status is handed out once: the process is reaped by the call that sees it end.
std::optional<int> Process_Poll(int pid);
// Waits for the process to end and returns its wait status (-1 for an unknown pid).
int Process_Wait(int pid);

// This process's id.
int Process_Id();

// Asks the process to end (SIGTERM) and waits until it has; its wait status, or -1
// for an unknown pid.
int Process_Stop(int pid);

// For a process nobody waits for (a terminal program, a viewer): it is reaped when
// it ends, by a watch on the event loop when one is installed, else by the next
// start or detach.
void Process_Detach(int pid);

}  // namespace kv::platform
