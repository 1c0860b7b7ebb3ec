// The dump mode's signals: SIGINT, SIGTERM and SIGHUP end the load and the program
// cleanly (its proxy server stopped, its files closed), and a reader that goes
// away (SIGPIPE of `kestravon --dump URL | head`) is a failed write, not a death.
#pragma once

#include "platform/event_loop.h"

namespace kv {

// Turns the signals into a watch on `loop` that quits it; SIGPIPE is ignored.
void DumpSignals_Install(platform::EventLoop& loop);
void DumpSignals_Remove(platform::EventLoop& loop);
// The signal that ended the run, 0 while none came.
int DumpSignals_Caught();

}  // namespace kv
