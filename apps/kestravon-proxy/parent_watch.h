// The proxy server a browser started for itself ends with that browser: killed,
// crashed or ended normally, the browser's end is seen through a pidfd that the
// event loop watches, and the server then stops as on SIGTERM (its service and
// socket file go).
#pragma once

#include "platform/event_loop.h"

namespace kv::proxy {

// Watches process `pid` on `loop` and quits the loop when it ends. False when the
// process is gone already (or cannot be watched): the caller should not serve.
bool ParentWatch_Start(platform::EventLoop& loop, int pid);
void ParentWatch_Stop(platform::EventLoop& loop);

}  // namespace kv::proxy
