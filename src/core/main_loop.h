// The main loop: input first, then one step of a cooperative thread when no input is
// waiting, and sleep when no thread is runnable.
#pragma once

namespace kv {

// Connects the thread scheduler to the program's event loop: threads that become
// runnable ask the loop for idle time, and idle time is spent one step at a time.
void MainLoop_Attach();
// Runs the event loop until it is told to quit; returns the exit code.
int Startup_RunMainLoop();

}  // namespace kv
