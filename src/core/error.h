// Error reporting: every failure the user is told about goes through
// Error_Report, which takes a message pair of the error table (messages.h) and up to
// two arguments. The text is chosen in the language of dialogs and messages and goes
// to the Errors log of the window concerned (error_log.h): a modeless log per
// document window, so a thread that fails in the middle of a load never stops the
// program with a modal box. A window that loads for an automation client shows
// nothing: the failure becomes a negative result code for the client. Reports made
// while no window exists wait as pending text for the first window.
//
// Arguments are only ever arguments: text from outside (URLs, server text) is never
// used as a format.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/message_format.h"

namespace kv {

struct BrowserWindow;

// `window` may be null: then the window of the running thread is used, if any.
void Error_Report(BrowserWindow* window, int pair, std::string_view first = {},
                  std::string_view second = {});

// Tests watch reports through this hook; it is called for every report before
// anything else happens. An empty function removes it.
using ErrorReportHook = std::function<void(BrowserWindow* window, int pair, std::string_view first,
                                           std::string_view second)>;
void Error_SetReportHook(ErrorReportHook hook);

// Formats a line from a program format and appends it to the window's Errors log at
// once (no automation or collection rules); a null window is the running thread's.
void Error_Show(BrowserWindow* window, std::string_view format, std::string_view first,
                std::string_view second);

// Collection, for batch operations: while on, reports are kept (the first four in
// full, the rest counted); turning it off shows the four and one line that counts
// the rest.
void Error_SetCollecting(bool on);

// Internal failures: a header line with the system error code (errno, or 0) and the
// message id, then the text of the id (messages.h) formatted with `args`, reported as
// pair 49. Unknown ids give "--No Error Message Text Available--".
void Error_FormatSystem(int code, int id, std::initializer_list<MessageArg> args = {});
// The same with a format of the caller's (its id is 0xFFFF or 0xFFFE).
void Error_FormatSystemText(int code, int id, std::string_view format,
                            std::initializer_list<MessageArg> args = {});

// Called right after a new document window has been created and shown: the text
// reported before any window existed opens in its Errors log.
void Error_ShowPending(BrowserWindow* window);

// The result code an automation client gets for a failure of this pair: -4 when a
// file could not be saved, -3 when something could not be found (pairs 7, 34, 36),
// -16 for everything else.
int Error_AutomationResult(int pair);

// What the reporting needs of a document window; the window record provides it.
struct ErrorWindowHooks {
  // The window's automation result while the window loads for an automation client
  // (its request field is non-zero); null otherwise.
  std::function<int*(BrowserWindow*)> automation_result;
  // Stops the window's busy animation and says whether it was running; the second
  // restores that state.
  std::function<bool(BrowserWindow*)> stop_animation;
  std::function<void(BrowserWindow*, bool was_running)> restore_animation;
};
void Error_SetWindowHooks(ErrorWindowHooks hooks);

// Forgets the collection, closes every Errors log and drops the pending text (tests).
void Error_Reset();

}  // namespace kv
