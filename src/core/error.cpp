// Error reporting; see error.h.
#include "core/error.h"

#include <algorithm>
#include <array>

#include "core/async.h"
#include "core/error_log.h"
#include "core/messages.h"
#include "core/preferences.h"

namespace kv {

namespace {

constexpr int kCollectSlots = 4;

struct CollectedError {
  int index = 0;  // table entry: 2k Japanese, 2k + 1 English
  std::string first;
  std::string second;
};

struct State {
  ErrorReportHook hook;
  ErrorWindowHooks window_hooks;
  bool collecting = false;
  int collected_count = 0;
  std::array<CollectedError, kCollectSlots> slots;
};

State& S() {
  static State state;
  return state;
}

// Still null when the running thread has no window; the text then goes to the pending text.
BrowserWindow* ThreadWindowIfNull(BrowserWindow* window) {
  if (window != nullptr) return window;
  return Async_ThreadWindow(Async_CurrentThread());
}

void ShowFormatted(BrowserWindow* window, std::string_view format,
                   std::initializer_list<MessageArg> args) {
  window = ThreadWindowIfNull(window);
  const ErrorWindowHooks& hooks = S().window_hooks;
  // The animation is paused while the line is appended and then put back as it was; with no stop
  // hook it is treated as not running.
  bool was_running = false;
  if (window != nullptr && hooks.stop_animation) was_running = hooks.stop_animation(window);
  ErrorLog_Append(window, Message_Format(format, args));
  if (window != nullptr && hooks.restore_animation) hooks.restore_animation(window, was_running);
}

}  // namespace

void Error_SetReportHook(ErrorReportHook hook) {
  S().hook = std::move(hook);
}

void Error_SetWindowHooks(ErrorWindowHooks hooks) {
  S().window_hooks = std::move(hooks);
}

int Error_AutomationResult(int pair) {
  switch (pair) {
    case kMsgSaveFailed:
      return -4;
    case kMsgNoAddress:
    case kMsgServerError:
    case kMsgNotFound:
      return -3;
    default:
      return -16;
  }
}

void Error_Report(BrowserWindow* window, int pair, std::string_view first,
                  std::string_view second) {
  State& s = S();
  // The hook sees the window and pair exactly as passed, before the thread window and the range
  // check apply.
  if (s.hook) s.hook(window, pair, first, second);
  // A thread that reports without naming its window still speaks for it: a load for
  // an automation client must answer with a code, never open a dialog.
  window = ThreadWindowIfNull(window);
  if (window != nullptr && s.window_hooks.automation_result) {
    if (int* result = s.window_hooks.automation_result(window)) {
      // A code already negative is kept, so the first failure of a load is the one the client
      // gets; nothing is shown either way.
      if (*result >= 0) *result = Error_AutomationResult(pair);
      return;
    }
  }
  bool japanese = Prefs().use_japanese_dlgmsg;
  // An out-of-range pair falls back to kMsgText with the caller's arguments.
  if (pair < 0 || pair >= kMessagePairCount) pair = kMsgText;
  // With pair 7 this is index 14 in Japanese and 15 in English.
  int index = 2 * pair + (japanese ? 0 : 1);
  // The index is fixed now, so a collected report keeps the language in force when it was made.
  if (s.collecting) {
    if (s.collected_count < kCollectSlots) {
      CollectedError& slot = s.slots[static_cast<std::size_t>(s.collected_count)];
      slot.index = index;
      slot.first.assign(first);
      slot.second.assign(second);
    }
    // Counted even past the four slots, so the final line can say how many were not kept.
    ++s.collected_count;
    return;
  }
  ShowFormatted(window, Messages_Entry(index), {first, second});
}

void Error_Show(BrowserWindow* window, std::string_view format, std::string_view first,
                std::string_view second) {
  ShowFormatted(window, format, {first, second});
}

void Error_SetCollecting(bool on) {
  State& s = S();
  s.collecting = on;
  if (on) return;
  int shown = std::min(s.collected_count, kCollectSlots);
  for (int i = 0; i < shown; ++i) {
    const CollectedError& slot = s.slots[static_cast<std::size_t>(i)];
    // Shown with a null window, so they go to the running thread's window or to the pending text.
    ShowFormatted(nullptr, Messages_Entry(slot.index), {slot.first, slot.second});
  }
  if (s.collected_count > kCollectSlots) {
    int further = s.collected_count - kCollectSlots;
    // With six reports, four are shown and then this line with 2 and "s"; one extra gives 1 and no
    // "s".
    ShowFormatted(nullptr, kMsgAdditionalErrors, {further, further == 1 ? "" : "s"});
  }
  // Turning collection off again with nothing kept shows nothing.
  s.collected_count = 0;
}

void Error_FormatSystemText(int code, int id, std::string_view format,
                            std::initializer_list<MessageArg> args) {
  // Only the low 16 bits of id go in the header.
  std::string text = Message_Format(kMsgSystemHeader, {code, id & 0xFFFF});
  text += Message_Format(format, args);
  Error_Report(nullptr, kMsgText, text, "");
}

void Error_FormatSystem(int code, int id, std::initializer_list<MessageArg> args) {
  std::optional<std::string> format = Messages_System(id);
  Error_FormatSystemText(code, id, format ? std::string_view(*format) : kMsgNoSystemText, args);
}

void Error_ShowPending(BrowserWindow* window) {
  ErrorLog_ShowPending(window);
}

// The hooks stay as they are; only collection and the logs are reset.
void Error_Reset() {
  State& s = S();
  s.collecting = false;
  s.collected_count = 0;
  ErrorLog_Reset();
}

}  // namespace kv
