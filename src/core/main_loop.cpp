// The main loop; see main_loop.h.
#include "core/main_loop.h"

#include "core/async.h"
#include "platform/event_loop.h"

namespace kv {

void MainLoop_Attach() {
  platform::EventLoop& loop = platform::eventLoop();
  loop.setIdleHandler([] { return Async_Step() == 1; });
  Async_SetWakeHook([] {
    if (platform::hasEventLoop()) platform::eventLoop().requestIdle();
  });
  // Threads created before the loop existed are runnable too.
  if (Async_AnyThreads()) loop.requestIdle();
}

int Startup_RunMainLoop() {
  MainLoop_Attach();
  return platform::eventLoop().run();
}

}  // namespace kv
