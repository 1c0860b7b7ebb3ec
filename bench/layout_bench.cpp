// The layout benchmark's program: reads an HTML file, builds its document through
// the HTML stream in blocks of a given size (the whole file in one block unless
// given), laying it out after every block as a window does while a page arrives,
// then optionally lays it out again at another width. Measured from outside
// (bench/layout_bench.sh runs it under valgrind for instruction counts).
//
//   kv_layout_bench [--blocks N] [--width PX] [--resize PX] [--no-layout] [--fixed]
//                   [--page-downs N] [--hovers N] FILE
//
// --no-layout builds only (what building costs without layout), --fixed measures
// with the fixed-pitch font system instead of the screen's fonts (offscreen Qt).
// --page-downs draws N screens (800 x 600, into a picture) one page apart from the
// middle of the document on, as the view repaints after Page Down; --hovers makes
// N hover hit tests at points of the screen there (bench/view_bench.sh).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "access/load_request.h"
#include "access/stream.h"
#include "access/url_record.h"
#include "document/html_stream.h"
#include "document/layout_hooks.h"
#include "document/window_documents.h"
#include "layout/fixed_pitch_fonts.h"
#include "layout/layout.h"
#include "layout/render.h"
#include "layout/style_sheet.h"
#include "layout/view_hit.h"
#include "layout/view_scroll.h"
#include "shell/qt_fonts.h"
#include "shell/qt_painter.h"

namespace {

class BenchView final : public kv::LayoutView {
 public:
  BenchView(kv::FontSystem& fonts, int width) : fonts_(fonts), width_(width) {}
  kv::FontSystem& Fonts() override { return fonts_; }
  kv::Rect ClientRect() override { return {0, 0, width_, 600}; }
  kv::ScrollPosition Scroll() override { return {}; }
  void SetScroll(kv::ScrollPosition) override {}
  void SetWidth(int width) { width_ = width; }

 private:
  kv::FontSystem& fonts_;
  int width_;
};

class BenchHooks final : public kv::LayoutHooks {
 public:
  explicit BenchHooks(BenchView* view) : view_(view) {}
  void Continue(kv::BrowserWindow*, kv::Document& document) override {
    if (view_) kv::Layout_Continue(document, *view_);
  }
  const kv::StyleSheet* FindStyleSheet(std::string_view) override { return nullptr; }

 private:
  BenchView* view_;
};

int Usage() {
  std::fprintf(stderr,
               "usage: kv_layout_bench [--blocks N] [--width PX] [--resize PX] [--no-layout] "
               "[--fixed] [--page-downs N] [--hovers N] FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t blocks = 0;
  int width = 800;
  int resize = 0;
  bool layout = true;
  bool fixed = false;
  int page_downs = 0;
  int hovers = 0;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--blocks" && i + 1 < argc) {
      blocks = std::strtoul(argv[++i], nullptr, 10);
    } else if (a == "--width" && i + 1 < argc) {
      width = std::atoi(argv[++i]);
    } else if (a == "--resize" && i + 1 < argc) {
      resize = std::atoi(argv[++i]);
    } else if (a == "--no-layout") {
      layout = false;
    } else if (a == "--page-downs" && i + 1 < argc) {
      page_downs = std::atoi(argv[++i]);
    } else if (a == "--hovers" && i + 1 < argc) {
      hovers = std::atoi(argv[++i]);
    } else if (a == "--fixed") {
      fixed = true;
    } else if (file.empty() && !a.starts_with("--")) {
      file = a;
    } else {
      return Usage();
    }
  }
  if (file.empty() || width <= 0) return Usage();
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string html = bytes.str();
  if (!in && html.empty()) {
    std::fprintf(stderr, "kv_layout_bench: cannot read %s\n", file.c_str());
    return 1;
  }

  std::unique_ptr<QGuiApplication> app;
  std::unique_ptr<kv::FontSystem> fonts;
  if (fixed) {
    fonts = std::make_unique<kv::FixedPitchFonts>();
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
    fonts = std::make_unique<kv::shell::QtFontSystem>();
  }
  // The fonts are made before the page is read, so that building alone pays for
  // the font machinery starting as much as building with layout does.
  if (const kv::Font* font = kv::Style_Font(kv::Style_Fallback(), 0, 0, *fonts)) font->Width("x");
  BenchView view(*fonts, width);
  BenchHooks hooks(layout ? &view : nullptr);
  kv::Layout_SetHooks(&hooks);

  kv::WindowDocuments documents;
  auto url = kv::UrlRecord_New("http://bench.invalid/page.html");
  auto request = kv::LoadRequest_New();
  request->url = url.get();
  kv::StreamPtr stream = kv::Html_NewPresentation(documents, *request);
  if (!stream) return 1;
  const std::string_view all = html;
  const std::size_t step = blocks > 0 ? blocks : all.size();
  for (std::size_t at = 0; at < all.size(); at += step)
    stream->PutBlock(all.substr(at, step));
  kv::Stream_Finish(std::move(stream));
  kv::Document* document = documents.current;
  if (!document) return 1;
  if (layout && resize > 0) {
    view.SetWidth(resize);
    kv::Layout_Continue(*document, view);
  }
  // What the view does after the page is there: repaint a screen after Page Down,
  // and find the link under the pointer. Both start from the line at the point.
  const int middle = document->height / 2;
  const int page = kv::View_PageStep(600);
  if (page_downs > 0 && !fixed) {
    QImage screen(width, 600, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < page_downs; ++i) {
      QPainter painter(&screen);
      kv::shell::QtPainter device(painter);
      kv::RenderOptions options;
      options.area = {0, 0, width, 600};
      options.scroll = {0, kv::View_ClampScroll(middle + i * page, document->scroll_limit_y)};
      kv::Render_Draw(*document, device, *fonts, options);
    }
  }
  long found = 0;
  for (int i = 0; i < hovers; ++i)
    found += kv::View_LinkAt(*document, {(i * 37) % width, middle + (i * 13) % 600}) >= 0;
  if (hovers > 0) std::printf("%ld of %d hover points on a link\n", found, hovers);
  std::printf("%zu bytes, %zu elements, %zu lines, %d pixels high\n", all.size(),
              document->elements.size(), document->lines.size(), document->height);
  kv::Layout_SetHooks(nullptr);
  return 0;
}
