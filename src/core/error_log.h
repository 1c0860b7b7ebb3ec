// The Errors log of each document window, and the pending text of errors reported
// before any window existed.
//
// The engine keeps each log's text; the shell shows it in a modeless Errors dialog
// (an ErrorLogView) that it creates on the first line. When the user closes the
// dialog, or the window goes, the log is discarded, so the next error opens a fresh,
// empty log. A log is kept even when no view can be made: no line is lost.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kv {

struct BrowserWindow;

// The shell's dialog for one log.
class ErrorLogView {
 public:
  virtual ~ErrorLogView() = default;
  // The whole log, in engine bytes, lines ended by CR LF.
  virtual void ShowText(std::string_view text) = 0;
  // Brings the dialog to the front; when a modal dialog disables it, that one.
  virtual void BringToFront() = 0;
};

// Makes the view of a window's log, in the language of dialogs; null when it cannot.
// A program without one (the console programs, engine tests) also writes every line
// to standard error, so nothing it reports goes unseen.
using ErrorLogViewFactory =
    std::function<std::unique_ptr<ErrorLogView>(BrowserWindow* window, bool japanese)>;
void ErrorLog_SetViewFactory(ErrorLogViewFactory factory);
bool ErrorLog_HasViewFactory();

// Appends a line to the window's log (opening it, and taking the pending text first),
// or to the pending text when there is no window. A first line repeated at once
// into a log that holds only that line is not written twice.
void ErrorLog_Append(BrowserWindow* window, std::string_view line);
// Opens the window's log with the pending text, when there is some.
void ErrorLog_ShowPending(BrowserWindow* window);
// The dialog was closed or the window destroyed.
void ErrorLog_Close(BrowserWindow* window);

bool ErrorLog_IsOpen(BrowserWindow* window);
std::string ErrorLog_Text(BrowserWindow* window);
const std::string& ErrorLog_Pending();
// Hands over the pending text and forgets it (shut-down writes it to standard error).
std::string ErrorLog_TakePending();
// Closes every log and forgets the pending text.
void ErrorLog_Reset();

}  // namespace kv
