// The Qt side of start-up; see startup_shell.h.
#include "shell/startup_shell.h"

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
#include "shell/navigation_window.h"
#include "shell/splash_window.h"
#include "ui/login_prompt.h"

namespace kv::shell {

namespace {

// A window record and its frame; the frame is shown before the load starts, so
// that what the load reports lands in its own Errors log.
std::unique_ptr<FrameWindow> NewFrame(const std::string& url, bool first) {
  BrowserWindow* window = Window_Create();
  if (!window) return nullptr;
  auto frame = std::make_unique<FrameWindow>(window);
  const Preferences& prefs = Prefs();
  frame->resize(prefs.window_width, prefs.window_height);
  // Only the first frame of a run takes the stored position.
  if (first && prefs.window_x >= 0) frame->move(prefs.window_x, prefs.window_y);
  if (first && prefs.maximized) {
    frame->showMaximized();
  } else {
    frame->show();
  }
  Error_ShowPending(window);
  LoadUrlOptions options;
  options.record = true;
  Window_LoadUrl(window, url, std::move(options));
  return frame;
}

}  // namespace

QtStartupShell::QtStartupShell() = default;

QtStartupShell::~QtStartupShell() {
  Help_SetWindowOpener(nullptr);
  FrameControls_SetHooks({});
  Login_SetPrompter(nullptr);
}

FrameWindow* QtStartupShell::OpenWindow(const std::string& url) {
  auto frame = NewFrame(url, false);
  if (!frame) return nullptr;
  more_frames_.push_back(std::move(frame));
  return more_frames_.back().get();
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
  frame_ = NewFrame(url, true);
  return frame_ != nullptr;
}

int QtStartupShell::RunMainLoop() {
  int code = Startup_RunMainLoop();
  if (frame_)
    Preferences_SaveFramePlacement(Preferences_FilePath(), FrameWindow_Placement(*frame_));
  // The windows go before the subsystems they use are shut down.
  NavigationWindow_CloseAll();
  Window_DestroyAll();
  return code;
}

FramePlacement FrameWindow_Placement(const QWidget& frame) {
  QRect restored = frame.isMaximized() ? frame.normalGeometry() : QRect(frame.pos(), frame.size());
  return FramePlacement{frame.isMaximized(), restored.x(), restored.y(), restored.width(),
                        restored.height()};
}

}  // namespace kv::shell
