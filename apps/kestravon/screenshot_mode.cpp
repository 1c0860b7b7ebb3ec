// The headless screenshot; see screenshot_mode.h.
#include "screenshot_mode.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "access/browser_window.h"
#include "access/window_frame.h"
#include "access/window_load.h"
#include "core/async.h"
#include "core/error.h"
#include "core/error_log.h"
#include "core/main_loop.h"
#include "core/preferences.h"
#include "core/startup.h"
#include "headless_window.h"
#include "layout/layout.h"
#include "layout/render.h"
#include "layout/style_sheet.h"
#include "platform/clock.h"
#include "platform/poll_event_loop.h"
#include "platform/text_codec.h"
#include "shell/qt_fonts.h"
#include "shell/qt_painter.h"

namespace kv {

namespace {

constexpr int kShot = 0;
constexpr int kNoShot = 1;
constexpr int kNotStarted = 2;
// A full page is cut here: larger pictures would take gigabytes.
constexpr int kMaxHeight = 32768;
constexpr int kMaxWidth = 16384;

struct Request {
  std::string out;
  int width = 800;
  int height = 600;
  bool full = false;
  bool first_screen = false;
  std::vector<std::string> rest;  // for start-up: the URL and its options
};

std::optional<int> Pixels(const std::string& text, int most) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > most)
    return std::nullopt;
  return value;
}

std::optional<Request> Parse(std::span<const std::string> arguments) {
  Request r;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    const bool has_value = i + 1 < arguments.size();
    if (a == kScreenshotOption) {
      if (!has_value) return std::nullopt;
      r.out = arguments[++i];
    } else if (a == "--width" || a == "--height") {
      if (!has_value) return std::nullopt;
      std::optional<int> value = Pixels(arguments[++i], a == "--width" ? kMaxWidth : kMaxHeight);
      if (!value) return std::nullopt;
      (a == "--width" ? r.width : r.height) = *value;
    } else if (a == "--full") {
      r.full = true;
    } else if (a == "--first-screen") {
      r.first_screen = true;
    } else {
      r.rest.push_back(a);
    }
  }
  if (r.out.empty()) return std::nullopt;
  return r;
}

// The screen the page is laid out for: a client area of the asked size, the
// screen's fonts, the scroll position of the window record.
class HeadlessView final : public LayoutView {
 public:
  HeadlessView(BrowserWindow*& window, int width, int height)
      : window_(window), width_(width), height_(height) {}
  // Called after every layout pass with the document laid out.
  std::function<void(const Document&)> laid_out;
  FontSystem& Fonts() override { return shell::QtFonts_Screen(); }
  Rect ClientRect() override { return {0, 0, width_, height_}; }
  ScrollPosition Scroll() override {
    return window_ ? ScrollPosition{window_->scroll_x, window_->scroll_y} : ScrollPosition{};
  }
  void SetScroll(ScrollPosition position) override {
    if (!window_) return;
    window_->scroll_x = position.x;
    window_->scroll_y = position.y;
  }
  void ScrollLimitsChanged(const Document& document) override {
    if (laid_out) laid_out(document);
  }

 private:
  BrowserWindow*& window_;
  int width_;
  int height_;
};

// The window's frame without a screen: a shown document is laid out for the
// headless view. Having a frame is what makes a load go on to fetch the page's
// pictures, so the picture shows them as a window would.
class HeadlessFrame final : public WindowFrame {
 public:
  explicit HeadlessFrame(LayoutView& view) : view_(view) {}
  void LayOut(Document& document) override { Layout_Continue(document, view_); }
  void LayOutIfNeeded(Document& document) override { Layout_Continue(document, view_); }

 private:
  LayoutView& view_;
};

class ScreenshotShell final : public StartupShell {
 public:
  ScreenshotShell(platform::PollEventLoop& loop, const Request& request)
      : loop_(loop),
        request_(request),
        view_(window_, request.width, request.height),
        frame_(view_) {
    // A first-screen picture is taken as soon as a pass has laid out a screen.
    if (request_.first_screen) {
      view_.laid_out = [this](const Document& d) {
        if (d.height >= request_.height) loop_.quit(0);
      };
    }
  }
  bool ran() const { return ran_; }

  ScreenSize Screen() override { return {request_.width, request_.height}; }
  void ShowSplash() override {}

  bool OpenFirstWindow(const std::string& url) override {
    window_ = Window_Create();
    if (!window_) return false;
    window_->frame = &frame_;
    Layout_SetViewResolver([this](BrowserWindow* w) -> LayoutView* {
      return w == window_ && Window_Exists(w) ? &view_ : nullptr;
    });
    Error_ShowPending(window_);
    LoadUrlOptions options;
    options.record = true;
    Window_LoadUrl(window_, url, std::move(options));
    return true;
  }

  int RunMainLoop() override {
    ran_ = true;
    MainLoop_Attach();
    while (Loading()) {
      if (!loop_.runUntilIdle()) break;  // quit: the first screen is there
      if (Loading()) loop_.waitAndDispatch();
    }
    const int code = Shoot();
    Layout_SetViewResolver(nullptr);
    Window_DestroyAll();
    window_ = nullptr;
    return code;
  }

 private:
  bool Loading() const { return HeadlessWindow_HasThreads(window_); }

  int Shoot() {
    Document* d = Window_Documents(window_).Current();
    const bool loaded = window_->last_load_result == kLoadHandled || request_.first_screen;
    if (!d || !loaded) return kNoShot;
    // Pictures that arrived after their lines were laid out give their boxes
    // their own sizes now.
    Layout_ImagesChanged(*d);
    Layout_Continue(*d, view_);
    int height = request_.height;
    if (request_.full) {
      const StyleSheet& sheet = d->style_sheet ? *d->style_sheet : Style_Fallback();
      const long long page = static_cast<long long>(d->height) + sheet.top_margin;
      if (page > kMaxHeight)
        std::fprintf(stderr, "kestravon: the page is cut at %d pixels\n", kMaxHeight);
      height = static_cast<int>(std::clamp<long long>(page, height, kMaxHeight));
    }
    QImage image(request_.width, height, QImage::Format_RGB32);
    {
      QPainter painter(&image);
      shell::QtPainter device(painter);
      RenderOptions options;
      options.area = {0, 0, request_.width, height};
      options.scroll = {0, 0};
      Render_Draw(*d, device, view_.Fonts(), options);
    }
    if (!image.save(QString::fromStdString(request_.out), "PNG")) {
      std::fprintf(stderr, "kestravon: cannot write %s\n", request_.out.c_str());
      return kNoShot;
    }
    return kShot;
  }

  platform::PollEventLoop& loop_;
  const Request& request_;
  BrowserWindow* window_ = nullptr;
  HeadlessView view_;
  HeadlessFrame frame_;
  bool ran_ = false;
};

}  // namespace

bool Screenshot_Requested(std::span<const std::string> arguments) {
  return std::find(arguments.begin(), arguments.end(), kScreenshotOption) != arguments.end();
}

int Screenshot_Main(int argc, char** argv, std::span<const std::string> arguments) {
  const std::optional<Request> request = Parse(arguments);
  if (!request) {
    std::fprintf(stderr,
                 "usage: kestravon --screenshot OUT.png [--width PX] [--height PX] [--full] "
                 "[--first-screen] URL\n");
    return kNotStarted;
  }
  // No display: the offscreen platform has the fonts and draws into images.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  platform::SystemClock clock;
  platform::PollEventLoop loop(clock);
  platform::setEventLoop(&loop);
  HeadlessWindow_LogToStderr();
  int code = 0;
  {
    ScreenshotShell shell(loop, *request);
    code = Startup_Main(request->rest, shell);
    if (!shell.ran()) code = kNotStarted;
  }
  platform::setEventLoop(nullptr);
  return code;
}

}  // namespace kv
