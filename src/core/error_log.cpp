// The Errors logs and the pending text; see error_log.h.
#include "core/error_log.h"

#include <errno.h>

#include <cstdio>
#include <map>
#include <utility>

#include "core/preferences.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

struct Log {
  std::string text;
  std::unique_ptr<ErrorLogView> view;
};

struct State {
  ErrorLogViewFactory factory;
  std::map<BrowserWindow*, Log> logs;
  std::string pending;
};

State& S() {
  static State state;
  return state;
}

// The window's log, opened (with its view) when it is not; an open one comes to the
// front.
Log& OpenLog(BrowserWindow* window) {
  State& s = S();
  auto it = s.logs.find(window);
  if (it != s.logs.end()) {
    if (it->second.view) it->second.view->BringToFront();
    return it->second;
  }
  Log& log = s.logs[window];
  if (s.factory) log.view = s.factory(window, Prefs().use_japanese_dlgmsg);
  return log;
}

void TakePendingInto(Log& log) {
  State& s = S();
  if (s.pending.empty()) return;
  log.text += s.pending;
  s.pending.clear();
}

void Refresh(Log& log) {
  if (log.view) log.view->ShowText(log.text);
}

}  // namespace

void ErrorLog_SetViewFactory(ErrorLogViewFactory factory) {
  S().factory = std::move(factory);
}

bool ErrorLog_HasViewFactory() {
  return static_cast<bool>(S().factory);
}

void ErrorLog_Append(BrowserWindow* window, std::string_view line) {
  if (!S().factory) {
    // A terminal reads UTF-8, whatever the engine's own bytes are.
    const Preferences& prefs = Prefs();
    std::string text = platform::EngineToUtf8(line, platform::TextModeFor(prefs.code_conversion),
                                              static_cast<unsigned char>(prefs.nbsp));
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
  }
  std::string entry(line);
  entry += kLineEnd;
  if (window == nullptr) {
    S().pending += entry;
    return;
  }
  Log& log = OpenLog(window);
  TakePendingInto(log);
  // The same single error reported twice in a row at the start shows once.
  if (log.text != entry) log.text += entry;
  Refresh(log);
}

void ErrorLog_ShowPending(BrowserWindow* window) {
  if (window == nullptr || S().pending.empty()) return;
  Log& log = OpenLog(window);
  TakePendingInto(log);
  Refresh(log);
}

void ErrorLog_Close(BrowserWindow* window) {
  State& s = S();
  auto it = s.logs.find(window);
  if (it == s.logs.end()) return;
  // The view may call back into this module as it goes; take it out first.
  std::unique_ptr<ErrorLogView> view = std::move(it->second.view);
  s.logs.erase(it);
  view.reset();
}

bool ErrorLog_IsOpen(BrowserWindow* window) {
  return S().logs.count(window) != 0;
}

std::string ErrorLog_Text(BrowserWindow* window) {
  auto it = S().logs.find(window);
  return it == S().logs.end() ? std::string() : it->second.text;
}

const std::string& ErrorLog_Pending() {
  return S().pending;
}

std::string ErrorLog_TakePending() {
  return std::exchange(S().pending, std::string());
}

void ErrorLog_Reset() {
  State& s = S();
  std::map<BrowserWindow*, Log> logs = std::move(s.logs);
  s.logs.clear();
  logs.clear();
  s.pending.clear();
}

}  // namespace kv
