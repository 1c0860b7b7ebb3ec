// The windowless modes' shared pieces; see headless_window.h.
#include "headless_window.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "core/async.h"
#include "core/error_log.h"
#include "core/preferences.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

// A window's Errors log on standard error: each new line as it comes, in UTF-8.
class StderrLogView final : public ErrorLogView {
 public:
  // The text is the whole log so far; shown_ remembers how much earlier calls saw, so only the new
  // tail is examined. If the text grew from 10 to 25 bytes, bytes 10 to 24 are scanned.
  void ShowText(std::string_view text) override {
    std::string_view fresh = text.substr(std::min(shown_, text.size()));
    shown_ = text.size();
    const Preferences& prefs = Prefs();
    // Each CR LF ends a line. The line is converted from the engine's code to UTF-8 with the
    // preferred conversion and no-break-space byte, then prefixed and ended with a plain LF.
    for (std::size_t end; (end = fresh.find("\r\n")) != std::string_view::npos;) {
      const std::string line =
          "kestravon: " +
          platform::EngineToUtf8(fresh.substr(0, end), platform::TextModeFor(prefs.code_conversion),
                                 static_cast<unsigned char>(prefs.nbsp)) +
          "\n";
      std::fwrite(line.data(), 1, line.size(), stderr);
      fresh.remove_prefix(end + 2);
    }
    std::fflush(stderr);
  }
  void BringToFront() override {}

 private:
  std::size_t shown_ = 0;
};

}  // namespace

void HeadlessWindow_LogToStderr() {
  ErrorLog_SetViewFactory([](BrowserWindow*, bool) { return std::make_unique<StderrLogView>(); });
}

// True while any running asynchronous thread belongs to this window.
bool HeadlessWindow_HasThreads(BrowserWindow* window) {
  auto threads = Async_Threads();
  return std::any_of(threads.begin(), threads.end(),
                     [window](AsyncThread* t) { return t->window == window; });
}

}  // namespace kv
