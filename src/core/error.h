// Error reporting: every failure the user is told about goes through
// Error_Report, which takes a message pair of the error table and up to two
// arguments. The text is chosen in the language of dialogs and messages and goes to
// the window's Errors log (or to a waiting automation client as a result code).
//
// Arguments are only ever arguments: text from outside (URLs, server text) is never
// used as a format.
#pragma once

#include <functional>
#include <string>
#include <string_view>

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

}  // namespace kv
