// The window system's side of the automation interface and its defaults; see
// shell.h.
#include "dde/shell.h"

#include "access/browser_window.h"
#include "platform/event_loop.h"

namespace kv {

namespace {

AutomationShell* installed = nullptr;

}  // namespace

BrowserWindow* AutomationShell::ActiveWindow() {
  std::vector<BrowserWindow*> windows = Window_List();
  return windows.empty() ? nullptr : windows.front();
}

void AutomationShell::CloseWindow(BrowserWindow* window) {
  Window_Destroy(window);
}

void AutomationShell::Exit() {
  platform::eventLoop().quit(0);
}

void Dde_SetShell(AutomationShell* shell) {
  installed = shell;
}

AutomationShell& Dde_Shell() {
  static AutomationShell defaults;
  return installed ? *installed : defaults;
}

}  // namespace kv
