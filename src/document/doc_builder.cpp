// The builder's core: creation, appending elements, characters in filled and
// preformatted styles, and style changes; see doc_builder.h.
#include "document/doc_builder.h"

#include <new>

#include "access/load_request.h"
#include "access/url_record.h"
#include "document/paragraph_style.h"
#include "document/window_documents.h"

namespace kv {

namespace {

constexpr std::string_view kDefaultImageText = "(Image)";

bool IsWhite(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The text element bytes may be appended to: open, and still ending where the
// pool ends (had anything else been appended meanwhile, the run would swallow it).
bool TextIsOpen(const DocBuilder& b) {
  if (!b.text_open || b.current < 0) return false;
  const Element& e = b.document->elements[static_cast<std::size_t>(b.current)];
  return e.type == EL_TEXT &&
         static_cast<std::size_t>(e.text_offset) + static_cast<std::size_t>(e.text_length) ==
             b.document->pool.size();
}

bool OpenText(DocBuilder& b) {
  return TextIsOpen(b) || Document_AddElement(b, EL_TEXT) >= 0;
}

// Appends a byte to the open text element; a byte the pool cannot take is
// dropped and the element does not grow.
void AppendToText(DocBuilder& b, unsigned char c) {
  const char byte = static_cast<char>(c);
  if (!TextIsOpen(b) || !Document_AppendText(*b.document, std::string_view(&byte, 1))) return;
  ++b.document->elements[static_cast<std::size_t>(b.current)].text_length;
  b.last_byte = c;
}

}  // namespace

std::unique_ptr<DocBuilder> Builder_Create(WindowDocuments& view, const LoadRequest& request,
                                           bool with_source) {
  std::unique_ptr<DocBuilder> builder;
  try {
    builder = std::make_unique<DocBuilder>();
    if (request.url && request.url->anchor && !request.url->anchor->empty())
      builder->fragment = *request.url->anchor;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  builder->document = Document_Create(view, request, with_source);
  if (!builder->document) return nullptr;
  builder->view = &view;
  builder->window = view.window;
  builder->record_history = request.flags & kLoadRecordHistory;
  const auto offset = static_cast<std::int32_t>(builder->document->pool.size());
  if (Document_AppendText(*builder->document, kDefaultImageText)) {
    builder->default_image_offset = offset;
    builder->default_image_length = static_cast<std::int32_t>(kDefaultImageText.size());
  }
  return builder;
}

int Document_AddElement(DocBuilder& b, ElementType type) {
  b.text_open = false;
  Document& d = *b.document;
  const int index = Document_AppendElement(d, type);
  if (index < 0) return -1;
  b.previous = b.current;
  b.current = index;
  auto element = [&]() -> Element& { return d.elements[static_cast<std::size_t>(index)]; };
  if (b.link_open) {
    element().link_flags |= LINK_IS_LINK;
    element().link_offset = b.link_offset;
    element().link_length = static_cast<std::uint16_t>(b.link_length);
    if (Document_IsVisited(d, element())) element().link_flags |= LINK_VISITED;
  }
  if (b.pending_name && (type == EL_TEXT || type == EL_IMAGE)) {
    const auto offset = static_cast<std::int32_t>(d.pool.size());
    if (Document_AppendText(d, *b.pending_name)) {
      element().link_flags |= LINK_HAS_NAME;
      element().name_offset = offset;
      element().name_length = static_cast<std::uint16_t>(b.pending_name->size());
    }
    b.pending_name.reset();
  }
  if (type == EL_TEXT) {
    element().text_offset = static_cast<std::int32_t>(d.pool.size());
    element().text_length = 0;
    b.text_open = true;
  }
  element().style = static_cast<std::uint8_t>(b.style);
  element().format = b.format;
  return index;
}

void Builder_AddChar(DocBuilder& b, char byte) {
  auto c = static_cast<unsigned char>(byte);
  BuilderFormState& form = b.form;
  if (form.collecting_option) {
    if (c == '\n' || c == '\r') return;
    if (c == ' ' && form.option_text.empty()) return;
    if (form.option_text.size() < kMaxOptionText) form.option_text.push_back(byte);
    return;
  }
  if (form.collecting_text_area) {
    // Every line end becomes CR LF; the LF of a CR LF is the same line end.
    if (c == '\n' && b.last_byte == '\r') {
      b.last_byte = c;
      return;
    }
    if (c == '\r' || c == '\n')
      form.text_area += "\r\n";
    else
      form.text_area.push_back(byte);
    b.last_byte = c;
    return;
  }
  if (Style_Fills(b.style)) {
    if (c < 0x80 && IsWhite(c)) c = ' ';
    if (c == ' ') {
      if (b.line_start) return;
      if (b.last_byte == ' ') {
        if (TextIsOpen(b)) return;
        if (Document_AddElement(b, EL_TEXT) < 0) return;
      } else if (!OpenText(b)) {
        return;
      }
    } else {
      if (!OpenText(b)) return;
      b.line_start = false;
      b.suppress_paragraph = false;
    }
  } else {
    if (c == '\t') {
      Document_AddElement(b, EL_TAB);
      b.last_byte = c;
      return;
    }
    if (c == '\n' || c == '\r' || c == '\f') {
      if (!(c == '\n' && b.last_byte == '\r')) Builder_LineBreak(b);
      b.last_byte = c;
      return;
    }
    if (!OpenText(b)) return;
  }
  AppendToText(b, c);
}

namespace {

// Appends bytes to the open text element at once; when the pool cannot take them
// all, byte by byte, so that exactly what fits is kept.
void AppendRunToText(DocBuilder& b, std::string_view run) {
  if (!TextIsOpen(b)) return;
  if (!Document_AppendText(*b.document, run)) {
    for (char c : run)
      AppendToText(b, static_cast<unsigned char>(c));
    return;
  }
  b.document->elements[static_cast<std::size_t>(b.current)].text_length +=
      static_cast<std::int32_t>(run.size());
  b.last_byte = static_cast<unsigned char>(run.back());
}

// Where the bytes end that a style takes as they are: white space in a filling
// style, tabs and line ends in a preformatted one.
std::size_t PlainStretch(std::string_view run, bool fills) {
  std::size_t i = 0;
  if (fills) {
    while (i < run.size() && !(static_cast<unsigned char>(run[i]) < 0x80 &&
                               IsWhite(static_cast<unsigned char>(run[i]))))
      ++i;
  } else {
    while (i < run.size() && run[i] != '\t' && run[i] != '\n' && run[i] != '\r' && run[i] != '\f')
      ++i;
  }
  return i;
}

}  // namespace

void Builder_AddRun(DocBuilder& b, std::string_view run) {
  const BuilderFormState& form = b.form;
  if (form.collecting_option || form.collecting_text_area) {
    for (char c : run)
      Builder_AddChar(b, c);
    return;
  }
  const bool fills = Style_Fills(b.style);
  while (!run.empty()) {
    const std::size_t n = PlainStretch(run, fills);
    if (n == 0) {
      Builder_AddChar(b, run.front());
      run.remove_prefix(1);
      continue;
    }
    // What Builder_AddChar does for each of these bytes, once for all of them.
    if (OpenText(b)) {
      if (fills) {
        b.line_start = false;
        b.suppress_paragraph = false;
      }
      AppendRunToText(b, run.substr(0, n));
    }
    run.remove_prefix(n);
  }
}

void Builder_AddString(DocBuilder& b, std::string_view text) {
  b.text_open = false;
  Builder_AddRun(b, text);
}

void Builder_LineBreak(DocBuilder& b) {
  Document_AddElement(b, EL_BREAK);
  b.line_start = true;
}

void Builder_Rule(DocBuilder& b) {
  Document_AddElement(b, EL_RULE);
  b.line_start = true;
}

void Builder_Space(DocBuilder& b, int units) {
  if (units == 0) return;
  const int index = Document_AddElement(b, EL_VSPACE);
  if (index >= 0)
    b.document->elements[static_cast<std::size_t>(index)].space = static_cast<std::uint8_t>(units);
}

void Builder_Paragraph(DocBuilder& b) {
  if (b.suppress_paragraph)
    b.suppress_paragraph = false;
  else
    Builder_Space(b, 1);
  b.line_start = true;
}

void Builder_SetStyle(DocBuilder& b, int style) {
  if (style < 0 || style >= kStyleCount) style = STYLE_NORMAL;
  if (b.suppress_paragraph) {
    // Right after a bullet the new style starts on the bullet's line: no break,
    // no space, no indentation (and so none to close later).
    b.suppress_paragraph = false;
  } else {
    Builder_LineBreak(b);
    Builder_Space(b, Style_Rules(b.style).space_after);
    for (; b.style_indents > 0; --b.style_indents)
      Document_AddElement(b, EL_OUTDENT);
    const StyleRules& next = Style_Rules(style);
    for (int i = 0; i < next.indent; ++i)
      if (Document_AddElement(b, EL_INDENT) >= 0) ++b.style_indents;
    Builder_Space(b, next.space_before);
  }
  b.style = style;
  b.format = 0;
  b.text_open = false;
}

void Builder_FormatOn(DocBuilder& b, std::uint8_t bits) {
  b.format |= bits;
  b.text_open = false;
}

void Builder_FormatOff(DocBuilder& b, std::uint8_t bits) {
  b.format &= static_cast<std::uint8_t>(~bits);
  b.text_open = false;
}

}  // namespace kv
