// EngineTest; see test_loop.h.
#include "support/test_loop.h"

#include "core/async.h"
#include "core/hidden_window.h"
#include "core/main_loop.h"
#include "core/wait_table.h"

namespace kv::test {

// The clock and loop are installed before the thread list, wait table and hidden window are made;
// the destructor removes them last.
EngineTest::EngineTest() {
  platform::setClock(&clock);
  platform::setEventLoop(&loop);
  Async_Init();
  Wait_Init();
  HiddenWindow_Create();
  MainLoop_Attach();
}

EngineTest::~EngineTest() {
  Async_KillAll();
  // Called again so the next test finds a free wait table.
  Wait_Init();
  HiddenWindow_Destroy();
  Async_SetWakeHook(nullptr);
  Async_SetModalGuard({});
  platform::setEventLoop(nullptr);
  platform::setClock(nullptr);
}

}  // namespace kv::test
