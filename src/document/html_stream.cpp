// The HTML stream's text, white space, title and lifecycle; see html_stream.h.
// Tags are in html_tags.cpp.
#include "document/html_stream.h"

#include <new>

#include "core/error.h"
#include "core/preferences.h"
#include "document/html_stream_state.h"
#include "document/jconv.h"
#include "document/paragraph_style.h"
#include "document/sgml_stream.h"
#include "document/tag_table.h"
#include "document/window_documents.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

HtmlStream& Of(StructuredStream* target) {
  return *static_cast<HtmlStream*>(target);
}

bool IsWhite(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Appends what fits under the pool's cap and memory; the rest is dropped.
void AppendCapped(std::string& to, std::string_view bytes) {
  if (to.size() >= kMaxPool) return;
  try {
    to.append(bytes.substr(0, kMaxPool - to.size()));
  } catch (const std::bad_alloc&) {
  }
}

void PutChar(StructuredStream* target, char byte) {
  HtmlStream& h = Of(target);
  const auto c = static_cast<unsigned char>(byte);
  const int top = h.TopTag();
  if (top == HTML_COMMENT) return;
  if (top == HTML_TITLE) {
    const char title_byte = c < 0x80 && IsWhite(c) ? ' ' : byte;
    AppendCapped(h.title, std::string_view(&title_byte, 1));
    h.ws = WS_TITLE;
    return;
  }
  DocBuilder& b = *h.builder;
  if (h.Preformatted()) {
    h.Flush();
    Builder_AddChar(b, byte);
    return;
  }
  if (h.style_pending) {
    if (c < 0x80 && IsWhite(c)) return;
    h.Flush();
  }
  switch (c) {
    case '\t':
    case ' ':
      if (h.ws != WS_NEWLINE && h.ws != WS_WORD_NEWLINE && h.ws != WS_TITLE && h.ws != WS_SPACE) {
        Builder_AddChar(b, ' ');
        h.ws = WS_SPACE;
      }
      return;
    case '\n':
    case '\r':
      if (h.ws == WS_WORD || h.ws == WS_WORD_NEWLINE)
        h.ws = WS_WORD_NEWLINE;
      else if (h.ws != WS_TITLE)
        h.ws = WS_NEWLINE;
      return;
    default:
      // The second byte of a double-byte character is never a lead byte, even
      // when its value could be one.
      if (h.ws == WS_LEAD) {
        h.ws = WS_TRAIL;
      } else if (h.DoubleByte() && Sjis_IsLeadByte(c)) {
        h.ws = WS_LEAD;
      } else {
        if (h.ws == WS_WORD_NEWLINE) Builder_AddChar(b, ' ');
        h.ws = WS_WORD;
      }
      Builder_AddChar(b, byte);
  }
}

void PutString(StructuredStream* target, std::string_view text) {
  HtmlStream& h = Of(target);
  const int top = h.TopTag();
  if (top == HTML_COMMENT) return;
  if (top == HTML_TITLE) {
    AppendCapped(h.title, text);
    return;
  }
  DocBuilder& b = *h.builder;
  if (h.Preformatted()) {
    h.Flush();
    Builder_AddString(b, text);
    return;
  }
  if (h.style_pending) {
    while (!text.empty() && IsWhite(static_cast<unsigned char>(text.front())))
      text.remove_prefix(1);
    if (text.empty()) return;
    h.Flush();
  }
  if (text.empty()) return;
  // The string is a word: a line end before it separates it from the word
  // before, and a space after it is kept.
  if (h.ws == WS_WORD_NEWLINE) Builder_AddChar(b, ' ');
  for (char c : text)
    Builder_AddChar(b, c == '\n' ? ' ' : c);
  h.ws = WS_WORD;
}

// A run of bytes with no white space, in a filling style: what PutChar does for
// each of them, with the bytes going to the builder at once.
void PutWord(HtmlStream& h, std::string_view word) {
  DocBuilder& b = *h.builder;
  std::size_t i = 0;
  if (h.ws != WS_LEAD &&
      !(h.DoubleByte() && Sjis_IsLeadByte(static_cast<unsigned char>(word[0])))) {
    if (h.ws == WS_WORD_NEWLINE) Builder_AddChar(b, ' ');
  }
  if (!h.DoubleByte()) {
    // No double-byte character can begin: every byte is a Latin byte (the one
    // after a lead byte seen before the detection ends its character first).
    h.ws = h.ws == WS_LEAD ? WS_TRAIL : WS_WORD;
    if (word.size() > 1) h.ws = WS_WORD;
  } else {
    for (; i < word.size(); ++i) {
      if (h.ws == WS_LEAD)
        h.ws = WS_TRAIL;
      else if (Sjis_IsLeadByte(static_cast<unsigned char>(word[i])))
        h.ws = WS_LEAD;
      else
        h.ws = WS_WORD;
    }
  }
  Builder_AddRun(b, word);
}

// Text in runs: words go to the builder whole; white space, titles, comments and
// preformatted text as PutChar takes them.
void PutBlock(StructuredStream* target, std::string_view bytes) {
  HtmlStream& h = Of(target);
  const int top = h.TopTag();
  if (top == HTML_COMMENT) return;
  if (top == HTML_TITLE) {
    for (char c : bytes)
      PutChar(target, c);
    return;
  }
  if (h.Preformatted()) {
    h.Flush();
    Builder_AddRun(*h.builder, bytes);
    return;
  }
  while (!bytes.empty()) {
    const auto c = static_cast<unsigned char>(bytes.front());
    const bool white = c < 0x80 && IsWhite(c);
    if (white || h.style_pending) {
      PutChar(target, bytes.front());
      bytes.remove_prefix(1);
      continue;
    }
    std::size_t n = 1;
    while (n < bytes.size() && !(static_cast<unsigned char>(bytes[n]) < 0x80 &&
                                 IsWhite(static_cast<unsigned char>(bytes[n]))))
      ++n;
    PutWord(h, bytes.substr(0, n));
    bytes.remove_prefix(n);
  }
}

void AddEntity(StructuredStream* target, int entity) {
  const auto& values = TagTable_Html().entity_values;
  if (entity < 0 || static_cast<std::size_t>(entity) >= values.size()) return;
  std::string value(values[static_cast<std::size_t>(entity)]);
  for (char& c : value)
    c = static_cast<char>(Jconv_ShiftLatin1(static_cast<unsigned char>(c)));
  PutString(target, value);
}

void AddSource(StructuredStream* target, std::string_view bytes) {
  HtmlStream& h = Of(target);
  std::optional<std::string>& source = h.builder->document->source;
  if (!source) return;
  if (source->size() + bytes.size() > kKeptSourceMax) {
    source.reset();  // too large to keep a second copy of; the page still shows
    return;
  }
  AppendCapped(*source, bytes);
}

void BlockDone(StructuredStream* target) {
  Builder_BlockDone(*Of(target).builder);
}

void Finish(StructuredStream* target) {
  std::unique_ptr<HtmlStream> h(&Of(target));
  h->Flush();
  Builder_Finish(*h->builder);
  if (h->map) Map_Hooks().End(std::move(h->map));
  if (h->done) h->done(h->builder->document, 0);
}

void Abort(StructuredStream* target, int error) {
  std::unique_ptr<HtmlStream> h(&Of(target));
  h->Flush();
  Builder_Abort(*h->builder);
  if (h->map) Map_Hooks().Discard(std::move(h->map));
  if (h->done) h->done(h->builder->document, error);
}

constexpr StructuredStreamClass kHtmlClass = {
    "text/html",
    Finish,
    Abort,
    PutChar,
    PutString,
    PutBlock,
    HtmlStream_BeginElement,
    HtmlStream_CloseElement,
    AddEntity,
    AddSource,
    BlockDone,
};

}  // namespace

bool HtmlStream::Preformatted() const {
  return !Style_Fills(style) || builder->form.collecting_text_area;
}

void HtmlStream::SetStyle(int index) {
  if (index == style) return;
  style = index;
  style_pending = true;
}

void HtmlStream::Flush() {
  if (!style_pending) return;
  style_pending = false;
  Builder_SetStyle(*builder, style);
}

StructuredStream* HtmlStream_Create(WindowDocuments& view, const LoadRequest& request,
                                    DocumentDone done) {
  std::unique_ptr<HtmlStream> h;
  try {
    h = std::make_unique<HtmlStream>();
    h->styles.reserve(16);
    h->styles.push_back(StylePair{});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  h->isa = &kHtmlClass;
  h->single_byte = Jconv_Mode() == 0;
  h->builder = Builder_Create(view, request, true);
  if (!h->builder) return nullptr;
  try {
    h->url = h->builder->document->url;
    h->base = h->url;
  } catch (const std::bad_alloc&) {
    Document_Detach(*h->builder->document, view);  // incomplete: freed
    return nullptr;
  }
  h->done = std::move(done);
  return h.release();
}

StreamPtr Html_NewPresentation(WindowDocuments& view, const LoadRequest& request,
                               DocumentDone done) {
  StructuredStream* target = HtmlStream_Create(view, request, std::move(done));
  if (!target) {
    Error_Report(view.window, 0,
                 Prefs().use_japanese_dlgmsg ? platform::Sjis("ドキュメントを解釈")
                                             : std::string("parse the document"));
    return nullptr;
  }
  return SGML_NewStream(view.window, target, request);
}

}  // namespace kv
