// The Qt side of start-up; see startup_shell.h.
#include "shell/startup_shell.h"

#include <QGuiApplication>
#include <QScreen>

#include "core/main_loop.h"
#include "core/preferences.h"
#include "core/preferences_file.h"
#include "shell/splash_window.h"

namespace kv::shell {

QtStartupShell::QtStartupShell() = default;
QtStartupShell::~QtStartupShell() = default;

ScreenSize QtStartupShell::Screen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  QRect area = screen->geometry();
  return ScreenSize{area.width(), area.height()};
}

void QtStartupShell::ShowSplash() {
  SplashWindow_Show();
}

bool QtStartupShell::OpenFirstWindow(const std::string& url) {
  // The document itself is loaded by the window record once it exists; the frame
  // keeps the URL it was opened on until then.
  first_url_ = url;
  frame_ = std::make_unique<FrameWindow>();
  const Preferences& prefs = Prefs();
  frame_->resize(prefs.window_width, prefs.window_height);
  if (prefs.window_x >= 0) frame_->move(prefs.window_x, prefs.window_y);
  if (prefs.maximized) {
    frame_->showMaximized();
  } else {
    frame_->show();
  }
  return true;
}

int QtStartupShell::RunMainLoop() {
  int code = Startup_RunMainLoop();
  if (frame_)
    Preferences_SaveFramePlacement(Preferences_FilePath(), FrameWindow_Placement(*frame_));
  return code;
}

FramePlacement FrameWindow_Placement(const QWidget& frame) {
  QRect restored = frame.isMaximized() ? frame.normalGeometry() : QRect(frame.pos(), frame.size());
  return FramePlacement{frame.isMaximized(), restored.x(), restored.y(), restored.width(),
                        restored.height()};
}

}  // namespace kv::shell
