// What the automation interface asks of the window system: new windows with their
// frames, the top-most frame, bringing a frame to the front, closing one, the
// selection of the document shown, and the end of the program. The program installs
// one (Dde_SetShell); the defaults make no window, take the newest window as the
// top-most one, show no selection, close a window by destroying its record and end
// the program by ending the main loop.
#pragma once

#include <optional>
#include <string>

namespace kv {

struct BrowserWindow;

// The text of the display lines that hold the selection, and where in that text
// the selection begins and ends (its last character + 1).
struct SelectionText {
  int start = 0;
  int end = 0;
  std::string text;  // engine bytes
};

class AutomationShell {
 public:
  virtual ~AutomationShell() = default;
  // A new document window with its frame, shown, that loads nothing yet; null when
  // none can be made.
  virtual BrowserWindow* OpenWindow() { return nullptr; }
  // The window of the top-most frame, or null when there is none.
  virtual BrowserWindow* ActiveWindow();
  // Brings the window's frame to the foreground.
  virtual void Activate(BrowserWindow* /*window*/) {}
  // Closes the window as the close box of its frame does.
  virtual void CloseWindow(BrowserWindow* window);
  // The selection of the document the window shows, on whole display lines; with
  // `widen`, one line more before and after. nullopt without a complete selection.
  virtual std::optional<SelectionText> Selection(BrowserWindow* /*window*/, bool /*widen*/) {
    return std::nullopt;
  }
  // Ends the program as the end of the session does.
  virtual void Exit();
};

// Null restores the defaults.
void Dde_SetShell(AutomationShell* shell);
AutomationShell& Dde_Shell();

}  // namespace kv
