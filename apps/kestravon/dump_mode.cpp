// The headless dump; see dump_mode.h.
#include "dump_mode.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "access/browser_window.h"
#include "access/window_load.h"
#include "core/async.h"
#include "core/error.h"
#include "core/error_log.h"
#include "core/main_loop.h"
#include "core/preferences.h"
#include "core/startup.h"
#include "dump_signals.h"
#include "headless_window.h"
#include "platform/clock.h"
#include "platform/poll_event_loop.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

constexpr int kDumped = 0;
constexpr int kNoDocument = 1;
constexpr int kNotStarted = 2;

void Write(std::FILE* to, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), to);
}

// The export on standard output as it is made: UTF-8, and LF line ends, as a
// terminal wants them (the export's line end is CR LF).
class TerminalWriter {
 public:
  TerminalWriter()
      : mode_(platform::TextModeFor(Prefs().code_conversion)),
        nbsp_(static_cast<unsigned char>(Prefs().nbsp)) {}

  // A piece of whole lines: a CR LF is never split between two.
  void Write(std::string_view engine_bytes) {
    utf8_.clear();
    platform::AppendEngineAsUtf8(utf8_, engine_bytes, mode_, nbsp_);
    std::string_view rest = utf8_;
    for (std::size_t cr; (cr = rest.find("\r\n")) != std::string_view::npos;) {
      Put(rest.substr(0, cr));
      rest.remove_prefix(cr + 1);
    }
    Put(rest);
  }

  // A text stream ends with a line end, so the next prompt or file starts afresh.
  // False when the text did not all reach the reader (one that went away, `| head`).
  bool End() {
    if (written_ && last_ != '\n') Put("\n");
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
  }

 private:
  void Put(std::string_view bytes) {
    if (bytes.empty()) return;
    kv::Write(stdout, bytes);
    written_ = true;
    last_ = bytes.back();
  }

  platform::TextMode mode_;
  unsigned char nbsp_;
  std::string utf8_;
  bool written_ = false;
  char last_ = 0;
};

class DumpShell final : public StartupShell {
 public:
  explicit DumpShell(platform::PollEventLoop& loop) : loop_(loop) {}
  // Whether start-up came as far as the main loop.
  bool ran() const { return ran_; }

  ScreenSize Screen() override { return {}; }
  void ShowSplash() override {}

  bool OpenFirstWindow(const std::string& url) override {
    window_ = Window_Create();
    if (!window_) return false;
    Error_ShowPending(window_);
    LoadUrlOptions options;
    options.record = true;
    Window_LoadUrl(window_, url, std::move(options));
    return true;
  }

  int RunMainLoop() override {
    ran_ = true;
    MainLoop_Attach();
    // The load ends when the window has no thread left; network waits block in
    // poll() meanwhile.
    while (HeadlessWindow_HasThreads(window_) && !DumpSignals_Caught()) {
      if (!loop_.runUntilIdle()) break;
      if (HeadlessWindow_HasThreads(window_) && !DumpSignals_Caught()) loop_.waitAndDispatch();
    }
    // Stopped by a signal: nothing is printed, and the end is as orderly as ever.
    int code = DumpSignals_Caught() ? 128 + DumpSignals_Caught() : Export();
    Window_DestroyAll();
    return code;
  }

 private:
  int Export() {
    // A shortcut file that held no address: the home page that stood in is not
    // what was asked for.
    if (!Startup_State().command_line.unusable_shortcut.empty()) return kNoDocument;
    DocumentStore& store = Window_Documents(window_);
    Document* document = store.Current();
    if (!document || window_->last_load_result != kLoadHandled) return kNoDocument;
    TerminalWriter out;
    if (!store.ExportTextTo(*document, [&out](std::string_view piece) { out.Write(piece); }))
      return kNoDocument;
    if (!out.End()) return kNoDocument;
    return kDumped;
  }

  platform::PollEventLoop& loop_;
  BrowserWindow* window_ = nullptr;
  bool ran_ = false;
};

}  // namespace

bool Dump_Requested(std::span<const std::string> arguments) {
  return std::find(arguments.begin(), arguments.end(), kDumpOption) != arguments.end();
}

int Dump_Main(std::span<const std::string> arguments) {
  std::vector<std::string> rest;
  for (const std::string& a : arguments) {
    if (a != kDumpOption) rest.push_back(a);
  }
  platform::SystemClock clock;
  platform::PollEventLoop loop(clock);
  platform::setEventLoop(&loop);
  DumpSignals_Install(loop);
  HeadlessWindow_LogToStderr();
  int code = 0;
  {
    DumpShell shell(loop);
    code = Startup_Main(rest, shell);
    if (!shell.ran()) code = kNotStarted;
  }
  DumpSignals_Remove(loop);
  platform::setEventLoop(nullptr);
  return code;
}

}  // namespace kv
