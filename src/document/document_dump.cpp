// The text dump of a document; see document_dump.h.
#include "document/document_dump.h"

#include <cstdio>

#include "document/document.h"
#include "document/paragraph_style.h"

namespace kv {

namespace {

constexpr std::size_t kShownWhole = 200;

}  // namespace

// Codes outside the enum give null, for example 8, which lies between LIST_END and TEXT_FIELD.
const char* Element_TypeName(ElementType type) {
  switch (type) {
    case EL_TEXT:
      return "TEXT";
    case EL_IMAGE:
      return "IMAGE";
    case EL_VSPACE:
      return "VSPACE";
    case EL_RULE:
      return "RULE";
    case EL_BREAK:
      return "BREAK";
    case EL_LIST_BEGIN:
      return "LIST_BEGIN";
    case EL_LIST_END:
      return "LIST_END";
    case EL_TEXT_FIELD:
      return "TEXT_FIELD";
    case EL_PASSWORD:
      return "PASSWORD";
    case EL_CHECKBOX:
      return "CHECKBOX";
    case EL_RADIO:
      return "RADIO";
    case EL_SUBMIT:
      return "SUBMIT";
    case EL_RESET:
      return "RESET";
    case EL_COMBO:
      return "COMBO";
    case EL_LIST_BOX:
      return "LIST_BOX";
    case EL_TEXT_AREA:
      return "TEXT_AREA";
    case EL_INDENT:
      return "INDENT";
    case EL_OUTDENT:
      return "OUTDENT";
    case EL_FORM_BEGIN:
      return "FORM_BEGIN";
    case EL_FORM_END:
      return "FORM_END";
    case EL_MULTI_LIST:
      return "MULTI_LIST";
    case EL_HIDDEN:
      return "HIDDEN";
    case EL_TAB:
      return "TAB";
    case EL_ITEM_BEGIN:
      return "ITEM_BEGIN";
    case EL_ITEM_END:
      return "ITEM_END";
    case EL_IMAGE_SUBMIT:
      return "IMAGE_SUBMIT";
    case EL_END:
      return "END";
  }
  return nullptr;
}

namespace {

void AppendEscaped(std::string& out, std::string_view bytes) {
  for (unsigned char b : bytes) {
    // Printable ASCII other than '"' and '\' is kept; everything else becomes four characters, for
    // example a newline as \x0A and '"' as \x22, so the quoted text never ends early.
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
      out.push_back(static_cast<char>(b));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
    }
  }
}

}  // namespace

void Dump_AppendQuoted(std::string& out, std::string_view bytes) {
  out += '"';
  // Exactly 200 bytes are still shown whole. A 300-byte text gives its first 60 bytes, "...", its
  // last 20 bytes, then the closing quote and " (300 bytes)" outside it.
  if (bytes.size() <= kShownWhole) {
    AppendEscaped(out, bytes);
    out += '"';
    return;
  }
  AppendEscaped(out, bytes.substr(0, 60));
  out += "...";
  AppendEscaped(out, bytes.substr(bytes.size() - 20));
  out += "\" (" + std::to_string(bytes.size()) + " bytes)";
}

namespace {

void AppendFormat(std::string& out, std::uint8_t format) {
  static constexpr struct {
    std::uint8_t bit;
    const char* name;
  } kNames[] = {{FORMAT_BOLD, "bold"},
                {FORMAT_ITALIC, "italic"},
                {FORMAT_UNDERLINE, "underline"},
                {FORMAT_FIXED, "fixed"},
                {FORMAT_STRIKE, "strike"}};
  // A space goes before the first name and commas between the rest, so format 0x09 gives "
  // bold,fixed"; no bits give nothing, and bits outside the five are ignored.
  char separator = ' ';
  for (const auto& n : kNames) {
    if (!(format & n.bit)) continue;
    out += separator;
    out += n.name;
    separator = ',';
  }
}

void AppendLine(std::string& out, const Document& document, const Element& e) {
  // An unknown code is printed as its number, for example TYPE8, so the line is still readable.
  if (const char* name = Element_TypeName(e.type))
    out += name;
  else
    out += "TYPE" + std::to_string(e.type);
  out += ' ';
  out += Style_Rules(e.style).name;
  AppendFormat(out, e.format);
  if (e.type == EL_VSPACE) out += " space=" + std::to_string(e.space);
  // Each part appears only when its pool offset is set, so an element without text prints no empty
  // quotes.
  if (e.text_offset >= 0) {
    out += ' ';
    Dump_AppendQuoted(out, Document_Text(document, e));
  }
  if (e.link_offset >= 0) {
    out += " link=";
    Dump_AppendQuoted(out, Document_Link(document, e));
  }
  if (e.name_offset >= 0) {
    out += " name=";
    Dump_AppendQuoted(out, Document_Name(document, e));
  }
  if (e.link_flags & LINK_VISITED) out += " visited";
  if (e.link_flags & LINK_SERVER_MAP) out += " ismap";
  if (e.link_flags & LINK_CLIENT_MAP) out += " usemap";
  static constexpr const char* kAlign[] = {"", "top", "middle", "bottom"};
  // The range check keeps VALIGN_NONE and stray values out of the table, so its empty first entry
  // is never printed.
  if (e.valign >= VALIGN_TOP && e.valign <= VALIGN_BOTTOM)
    out += std::string(" align=") + kAlign[e.valign];
  // Any other method value prints nothing.
  if (e.form_method == FORM_GET) out += " GET";
  if (e.form_method == FORM_POST) out += " POST";
  if (Document_ImageOf(document, e)) out += " image";
  if (Document_MapOf(document, e)) out += " map";
  if (Document_ControlOf(document, e)) out += " control";
  out += '\n';
}

}  // namespace

std::string Document_Dump(const Document& document) {
  std::string out;
  const auto& elements = document.elements;
  std::size_t steps = 0;
  // Follows the `next` chain from element 0, not array order, and ends at -1; counting steps caps
  // the output at one line per array slot even if the chain loops.
  for (std::int32_t i = elements.empty() ? -1 : 0; i >= 0 && steps < elements.size();
       i = elements[static_cast<std::size_t>(i)].next, ++steps)
    AppendLine(out, document, elements[static_cast<std::size_t>(i)]);
  return out;
}

}  // namespace kv
