// The Qt side of start-up; see startup_shell.h.
#include "shell/startup_shell.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "access/browser_window.h"
#include "access/window_load.h"
#include "core/error.h"
#include "core/help.h"
#include "core/main_loop.h"
#include "core/preferences.h"
#include "core/preferences_file.h"
#include "shell/document_dialogs.h"
#include "shell/frame_controls.h"
#include "shell/frames.h"
#include "shell/navigation_window.h"
#include "shell/splash_window.h"
#include "ui/login_prompt.h"

namespace kv::shell {

QtStartupShell::QtStartupShell() = default;

QtStartupShell::~QtStartupShell() {
  Help_SetWindowOpener(nullptr);
  FrameControls_SetHooks({});
  Login_SetPrompter(nullptr);
}

FrameWindow* QtStartupShell::OpenWindow(const std::string& url) {
  return Shell_OpenWindow(url);
}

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
  first_url_ = url;
  Help_SetWindowOpener([this](const std::string& help_url) { OpenWindow(help_url); });
  // Shift+Enter in a URL field; a new window is loaded without a referring page.
  FrameControls_SetHooks({[this](const std::string& address, const std::optional<std::string>&) {
    OpenWindow(address);
  }});
  LoginDialog_Install([](BrowserWindow* window) -> QWidget* {
    return Window_Exists(window) ? dynamic_cast<QWidget*>(window->frame) : nullptr;
  });
  frame_ = Shell_OpenWindow(url);
  return frame_ != nullptr;
}

int QtStartupShell::RunMainLoop() {
  Shell_InstallModalGuard();
  int code = Startup_RunMainLoop();
  // A loop ended by a signal or the automation interface leaves windows: they go
  // (their placement written) before the subsystems they use are shut down.
  Shell_EndWindows();
  // Closed frames delete themselves from the loop, which has ended: now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Window_DestroyAll();
  return code;
}

FramePlacement FrameWindow_Placement(const QWidget& frame) {
  QRect restored = frame.isMaximized() ? frame.normalGeometry() : QRect(frame.pos(), frame.size());
  return FramePlacement{frame.isMaximized(), restored.x(), restored.y(), restored.width(),
                        restored.height()};
}

}  // namespace kv::shell
