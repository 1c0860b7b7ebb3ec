// The automation interface wired to the Qt shell; see automation_setup.h.
#include "automation_setup.h"

#include <QApplication>

#include "access/browser_window.h"
#include "core/error.h"
#include "core/preferences.h"
#include "core/startup.h"
#include "dde/automation.h"
#include "dde/shell.h"
#include "document/text_export.h"
#include "shell/frame_window.h"

namespace kv {

namespace {

shell::FrameWindow* FrameOf(BrowserWindow* window) {
  return Window_Exists(window) ? dynamic_cast<shell::FrameWindow*>(window->frame) : nullptr;
}

class QtAutomationShell final : public AutomationShell {
 public:
  BrowserWindow* OpenWindow() override {
    BrowserWindow* window = Window_Create();
    if (!window) return nullptr;
    // The frame goes when it is closed; the window record goes with its close.
    auto* frame = new shell::FrameWindow(window);
    frame->setAttribute(Qt::WA_DeleteOnClose, true);
    const Preferences& prefs = Prefs();
    frame->resize(prefs.window_width, prefs.window_height);
    frame->show();
    Error_ShowPending(window);
    return window;
  }

  BrowserWindow* ActiveWindow() override {
    auto* active = dynamic_cast<shell::FrameWindow*>(QApplication::activeWindow());
    if (active && active->window()) return active->window();
    // Without a window system that says which is in front, the newest.
    return AutomationShell::ActiveWindow();
  }

  void Activate(BrowserWindow* window) override {
    shell::FrameWindow* frame = FrameOf(window);
    if (!frame) return;
    if (frame->isMinimized()) frame->showNormal();
    frame->raise();
    frame->activateWindow();
  }

  void CloseWindow(BrowserWindow* window) override {
    if (shell::FrameWindow* frame = FrameOf(window)) {
      frame->close();  // its close ends the window record
      return;
    }
    Window_Destroy(window);
  }

  // Until the document view keeps display lines, the selection is its text export
  // and the lines around it are the selection itself.
  std::optional<SelectionText> Selection(BrowserWindow* window, bool) override {
    Document* shown = Window_Documents(window).Current();
    if (!shown) return std::nullopt;
    std::optional<std::string> text = Text_ExportSelection(window, *shown);
    if (!text) return std::nullopt;
    return SelectionText{0, static_cast<int>(text->size()), std::move(*text)};
  }
};

}  // namespace

void AutomationSetup_Install() {
  static QtAutomationShell shell;
  Dde_SetShell(&shell);
  // Whatever ends the main loop (the last frame, a signal, WWW_Exit), the windows
  // that go afterwards go because the program ends.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { Dde_SetExiting(true); });
  // Without the service the browser still browses: it says so and goes on.
  Startup_SetInitStep(InitStep::kDdeService, [] {
    Dde_Start();
    return true;
  });
  Startup_SetShutdownStep(ShutdownStep::kDdeService, Dde_Stop);
}

}  // namespace kv
