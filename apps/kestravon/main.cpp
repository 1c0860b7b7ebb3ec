// The browser's entry: starts Qt, installs the Qt event loop under the engine,
// creates the hidden window, opens the first frame and runs the main loop until the
// last frame is closed.
#include <QApplication>

#include "core/async.h"
#include "core/hidden_window.h"
#include "core/main_loop.h"
#include "core/wait_table.h"
#include "platform/qt/qt_event_loop.h"
#include "shell/frame_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kestravon"));

  kv::platform::QtEventLoop loop;
  kv::platform::setEventLoop(&loop);
  kv::Wait_Init();
  kv::Async_Init();
  if (!kv::HiddenWindow_Create()) return 0;

  int code = 0;
  {
    kv::shell::FrameWindow frame;
    frame.show();
    code = kv::Startup_RunMainLoop();
  }

  kv::Async_KillAll();
  kv::HiddenWindow_Destroy();
  kv::platform::setEventLoop(nullptr);
  return code;
}
