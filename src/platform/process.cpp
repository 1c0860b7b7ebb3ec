// Programs started with posix_spawn from an argument vector; see process.h.
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/event_loop.h"

extern char** environ;

namespace kv::platform {

namespace {

// Detached processes that could not be given a watch; swept now and then.
std::vector<int>& Unwatched() {
  static std::vector<int> pids;
  return pids;
}

void SweepUnwatched() {
  auto& pids = Unwatched();
  std::erase_if(pids, [](int pid) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

// A pidfd turns readable when its process ends, so the loop can reap it without
// a SIGCHLD handler (which would take the exit status of every child from whoever
// else waits for one).
bool WatchForExit(int pid) {
  if (!hasEventLoop()) return false;
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return false;
  auto watch = std::make_shared<WatchId>(0);
  *watch = eventLoop().watchFd(fd, kFdRead, [pid, watch](int ready_fd, unsigned) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == 0) return;
    // Removing the watch may free this handler; only the argument is used after it.
    WatchId id = *watch;
    eventLoop().unwatchFd(id);
    ::close(ready_fd);
  });
  return true;
}

}  // namespace

ProcessStart Process_Start(const std::vector<std::string>& argv) {
  SweepUnwatched();
  ProcessStart out;
  if (argv.empty() || argv[0].empty()) {
    out.error = EINVAL;
    return out;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawnattr_init(&attr);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Sockets and files of ours must not live on in the child.
  ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM})
    sigaddset(&defaults, sig);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setsigdefault(&attr, &defaults);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  ::posix_spawnattr_destroy(&attr);
  ::posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    out.error = rc;
    return out;
  }
  out.pid = pid;
  return out;
}

std::optional<int> Process_Poll(int pid) {
  int status = 0;
  pid_t r = ::waitpid(pid, &status, WNOHANG);
  if (r == pid) return status;
  if (r < 0) return -1;
  return std::nullopt;
}

int Process_Wait(int pid) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  return r == pid ? status : -1;
}

int Process_Id() {
  return static_cast<int>(::getpid());
}

int Process_Stop(int pid) {
  if (pid <= 0 || ::kill(pid, SIGTERM) != 0) return -1;
  return Process_Wait(pid);
}

void Process_Detach(int pid) {
  SweepUnwatched();
  if (pid <= 0) return;
  if (!WatchForExit(pid)) Unwatched().push_back(pid);
}

}  // namespace kv::platform
