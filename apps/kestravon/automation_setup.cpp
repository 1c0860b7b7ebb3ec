// The automation interface wired to the Qt shell; see automation_setup.h.
#include "automation_setup.h"

#include <QApplication>

#include "access/browser_window.h"
#include "core/startup.h"
#include "dde/automation.h"
#include "dde/shell.h"
#include "document/text_export.h"
#include "layout/view_select.h"
#include "shell/frame_window.h"
#include "shell/frames.h"

namespace kv {

namespace {

shell::FrameWindow* FrameOf(BrowserWindow* window) {
  return shell::Shell_FrameOf(window);
}

class QtAutomationShell final : public AutomationShell {
 public:
  BrowserWindow* OpenWindow() override {
    // A frame like the user's New Window: the stored size, deleted when closed.
    shell::FrameWindow* frame = shell::Shell_OpenWindow();
    return frame ? frame->window() : nullptr;
  }

  // The frame the user activated last; the newest without one.
  BrowserWindow* ActiveWindow() override {
    shell::FrameWindow* active = shell::Shell_ActiveFrame();
    if (active && active->window()) return active->window();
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

  // The selection the user made in the view, as its text export; the lines
  // around it are the selection itself.
  std::optional<SelectionText> Selection(BrowserWindow* window, bool) override {
    Document* shown = Window_Documents(window).Current();
    if (!shown || !View_HasSelection(*shown)) return std::nullopt;
    std::optional<std::string> text = Text_ExportSelection(window, *shown);
    if (!text) return std::nullopt;
    return SelectionText{0, static_cast<int>(text->size()), std::move(*text)};
  }

  // As the Exit command: the placement written, every window closed, the loop ended.
  void Exit() override { shell::Shell_Exit(); }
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
