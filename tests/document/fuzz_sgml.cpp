// Fuzz target: arbitrary bytes through the Japanese converter and the SGML lexer
// together, under settings taken from the first two bytes. The parse must not
// depend on where the input is cut into blocks, no attribute value may leak into
// a later tag, and the converter's output must survive the output conversions,
// the line-break rule and the trip to Unicode and back.
//
// The same bytes, and a document made of HTML pieces they choose, then go
// through the HTML builder and the plain-text stream into documents: their dumps
// must not depend on the blocks either, every string of an element must lie in
// the pool, the chain must visit every element once, a copy must read the same,
// and the text export of filled text must keep to its 72 columns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "access/load_request.h"
#include "access/url_record.h"
#include "core/preferences.h"
#include "document/document_dump.h"
#include "document/export_check.h"
#include "document/html_stream.h"
#include "document/jconv.h"
#include "document/jconv_output.h"
#include "document/line_break.h"
#include "document/paragraph_style.h"
#include "document/plain_text.h"
#include "document/recording_target.h"
#include "document/sgml_lexer.h"
#include "document/text_export.h"
#include "document/window_documents.h"
#include "layout/fixed_pitch_fonts.h"
#include "layout/layout.h"
#include "layout/layout_dump.h"
#include "layout/painter.h"
#include "layout/render.h"
#include "platform/text_codec.h"

namespace {

// The events and source of a parse fed in two blocks cut at `cut`; a value that
// leaked into a later tag stops the run.
std::string Parse(std::string_view input, std::size_t cut) {
  kv::test::RecordingTarget target;
  kv::SgmlParserPtr parser = kv::SGML_Create(nullptr, kv::TagTable_Html(), &target, 0);
  if (!parser) std::abort();
  kv::SGML_PutBlock(*parser, input.substr(0, cut));
  kv::SGML_PutBlock(*parser, input.substr(cut));
  kv::SGML_Finish(std::move(parser));
  if (target.leaks != 0) std::abort();
  return target.Events() + "\n" + target.source;
}

// Pieces of HTML that the bytes of the input choose one by one, so that even
// random bytes make documents with structure.
constexpr std::string_view kPieces[] = {
    "<P>",
    "<BR>",
    "<HR>",
    "<H1>",
    "</H1>",
    "<H3>",
    "</H3>",
    "<UL>",
    "</UL>",
    "<OL>",
    "</OL>",
    "<DIR>",
    "</DIR>",
    "<LI>",
    "<DL>",
    "</DL>",
    "<DT>",
    "<DD>",
    "<BLOCKQUOTE>",
    "</BLOCKQUOTE>",
    "<ADDRESS>",
    "</ADDRESS>",
    "<PRE>",
    "</PRE>",
    "<XMP>",
    "</XMP>",
    "<LISTING>",
    "</LISTING>",
    "<B>",
    "</B>",
    "<I>",
    "</I>",
    "<CODE>",
    "</CODE>",
    "<KBD>",
    "</KBD>",
    "<A HREF=x.html>",
    "<A NAME=n>",
    "<A HREF=#n>",
    "</A>",
    "<IMG SRC=i.gif>",
    "<IMG SRC=j.gif ALT=alt ISMAP>",
    "<IMG SRC=m.gif USEMAP=#m>",
    "<IMG ALT=none>",
    "<MAP NAME=m>",
    "<AREA COORDS=1,2,3,4>",
    "</MAP>",
    "<TITLE>",
    "</TITLE>",
    "<ISINDEX>",
    "<FORM>",
    "</FORM>",
    "<INPUT NAME=i>",
    "<SELECT NAME=s>",
    "<OPTION>",
    "</SELECT>",
    "<TEXTAREA>",
    "</TEXTAREA>",
    "<COMMENT>",
    "</COMMENT>",
    "<BASE HREF=http://b.example/>",
    "&amp;",
    "&lt;",
    "&eacute;",
    "&nbsp;",
    "&#65;",
    "word",
    " ",
    "  ",
    "\n",
    "\r\n",
    "\t",
    "\x93\xFA\x96{",
    "\x81"
    "B",
    "\x88",
    "\xEA\xA4",
    "\xC6\xFC",
    "\x1B$B0!\x1B(B",
    "wordwordwordwordwordwordwordwordwordwordwordwordwordwordwordwordwordwordwordword",
};

// At most this many pieces: enough for any structure, cheap enough to build.
constexpr std::size_t kMaxPieces = 512;

std::string Pieces(std::string_view input) {
  std::string html;
  for (unsigned char c : input.substr(0, kMaxPieces))
    html += kPieces[c % std::size(kPieces)];
  return html;
}

// Aborts unless every element's strings lie in the pool and the chain from the
// first element visits each element once and ends.
void CheckDocument(const kv::Document& d) {
  auto inside = [&](std::int32_t offset, std::int32_t length) {
    return offset < 0 ||
           (length >= 0 &&
            static_cast<std::size_t>(offset) + static_cast<std::size_t>(length) <= d.pool.size());
  };
  for (const kv::Element& e : d.elements) {
    if (!inside(e.text_offset, e.text_length) || !inside(e.link_offset, e.link_length) ||
        !inside(e.name_offset, e.name_length))
      std::abort();
  }
  std::size_t visited = 0;
  for (std::int32_t i = d.elements.empty() ? -1 : 0; i >= 0;
       i = d.elements[static_cast<std::size_t>(i)].next) {
    if (++visited > d.elements.size()) std::abort();
  }
  if (visited != d.elements.size()) std::abort();
}

// A painter that draws nothing: drawing is run for what it reads.
class NullPainter final : public kv::Painter {
 public:
  void FillRect(const kv::Rect&, kv::Color) override {}
  void FrameRect(const kv::Rect&, int, kv::Color) override {}
  void Line(int, int, int, int, kv::Color) override {}
  void Ellipse(const kv::Rect&, kv::Color, bool) override {}
  void RoundedRect(const kv::Rect&, int, kv::Color) override {}
  void Text(const kv::Font&, int, int, std::string_view, kv::Color) override {}
  void Image(const kv::platform::Picture&, const kv::Rect&) override {}
  void SetClip(const kv::Rect&) override {}
  void ClearClip() override {}
};

class FuzzView final : public kv::LayoutView {
 public:
  kv::FontSystem& Fonts() override { return fonts_; }
  kv::Rect ClientRect() override { return {0, 0, width, 300}; }
  kv::ScrollPosition Scroll() override { return scroll_; }
  void SetScroll(kv::ScrollPosition position) override { scroll_ = position; }
  int width = 0;

 private:
  kv::FixedPitchFonts fonts_;
  kv::ScrollPosition scroll_;
};

// Lays a copy of the document out at two widths and back, and draws it: the chain
// stays whole, lines go down the page, and the first width reads the same again.
void CheckLayout(const kv::Document& d) {
  std::unique_ptr<kv::Document> copy = kv::Document_Copy(d);
  if (!copy) std::abort();
  FuzzView view;
  std::string first;
  for (int width : {300, 90, 300}) {
    view.width = width;
    kv::Layout_Continue(*copy, view);
    CheckDocument(*copy);
    for (std::size_t k = 1; k < copy->lines.size(); ++k)
      if (copy->lines[k].top < copy->lines[k - 1].top) std::abort();
    NullPainter painter;
    kv::RenderOptions options;
    options.area = view.ClientRect();
    kv::Render_Draw(*copy, painter, view.Fonts(), options);
    const std::string dump = kv::Layout_Dump(*copy);
    if (first.empty()) {
      first = dump + " ";
    } else if (width == 300 && first != dump + " ") {
      std::abort();
    }
  }
}

// The document `input` becomes through the HTML builder (or the plain-text
// stream), fed in two blocks cut at `cut`, after checking it and its export.
std::string Build(std::string_view input, std::size_t cut, bool plain) {
  kv::WindowDocuments view;
  auto url = kv::UrlRecord_New("http://example.org/dir/page.html#n");
  auto request = kv::LoadRequest_New();
  request->url = url.get();
  kv::StreamPtr stream =
      plain ? kv::PlainText_Create(view, *request) : kv::Html_NewPresentation(view, *request);
  if (!stream) std::abort();
  stream->PutBlock(input.substr(0, cut));
  stream->PutBlock(input.substr(cut));
  kv::Stream_Finish(std::move(stream));
  const kv::Document* d = view.current;
  if (!d || !d->complete) std::abort();
  CheckDocument(*d);
  const std::string dump = kv::Document_Dump(*d);
  const std::unique_ptr<kv::Document> copy = kv::Document_Copy(*d);
  if (!copy || kv::Document_Dump(*copy) != dump) std::abort();

  const std::optional<std::string> text = kv::Text_ExportDocument(nullptr, *d);
  if (!text) std::abort();
  bool filled = true;
  for (const kv::Element& e : d->elements)
    filled = filled && (e.type != kv::EL_TEXT || kv::Style_Fills(e.style));
  if (filled && !kv::test::LongLine(*text).empty()) std::abort();
  if (!d->elements.empty()) {
    std::unique_ptr<kv::Document> selected = kv::Document_Copy(*d);
    selected->selection_start = {0, static_cast<std::int32_t>(input.size() % 7)};
    selected->selection_end = {static_cast<std::int32_t>(d->elements.size() / 2),
                               static_cast<std::int32_t>(cut % 11)};
    kv::Text_ExportSelection(nullptr, *selected);
  }
  CheckLayout(*d);
  return dump + "title " + d->title.value_or("-");
}

void CheckDocuments(std::string_view input, std::size_t cut) {
  for (bool plain : {false, true}) {
    if (Build(input, input.size(), plain) != Build(input, cut, plain)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  kv::Preferences& prefs = kv::Prefs();
  const std::uint8_t flags = data[0];
  prefs.code_conversion = flags % 3;
  prefs.tag_attribute = flags & 0x04;
  prefs.jis83 = flags & 0x08;
  prefs.euc_hankana = flags & 0x10;
  prefs.conv_hanzen = flags & 0x20;
  prefs.nbsp = data[1];
  const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);

  const std::string whole = Parse(input, input.size());
  const std::size_t cut = input.empty() ? 0 : flags % (input.size() + 1);
  if (Parse(input, cut) != whole) std::abort();
  CheckDocuments(input, cut);
  const std::string pieces = Pieces(input);
  CheckDocuments(pieces, pieces.empty() ? 0 : flags % (pieces.size() + 1));

  kv::JconvState state;
  kv::Jconv_Init(state);
  std::string text;
  kv::Jconv_Buffer(text, input, state);
  text += kv::Jconv_Flush(state);
  kv::Jconv_FromSjis(text, kv::JapaneseCode::kEuc);
  kv::Jconv_FromSjis(text, kv::JapaneseCode::kJis);
  kv::Jconv_Link(text, state.detected);
  if (kv::Jconv_BreakAfter(text).size() != text.size()) std::abort();

  // Shown and written back, the text reads the same, but for the characters
  // shown as U+FFFD, which come back as "?" (shown as the no-break space when the
  // nbsp setting is that byte); with conversion off, byte for byte.
  const auto mode = kv::platform::TextModeFor(prefs.code_conversion);
  const auto nbsp = static_cast<unsigned char>(prefs.nbsp);
  const std::string shown = kv::platform::EngineToUtf8(text, mode, nbsp);
  const std::string written = kv::platform::Utf8ToEngine(shown, mode, nbsp);
  if (mode == kv::platform::TextMode::kWestern && written != text) std::abort();
  const std::string question = kv::platform::EngineToUtf8("?", mode, nbsp);
  std::string expected;
  for (std::string_view rest = shown; !rest.empty();) {
    if (rest.starts_with("\uFFFD")) {
      expected += question;
      rest.remove_prefix(3);
    } else {
      expected += rest.front();
      rest.remove_prefix(1);
    }
  }
  if (kv::platform::EngineToUtf8(written, mode, nbsp) != expected) std::abort();
  return 0;
}
