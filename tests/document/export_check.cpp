// The export checks; see export_check.h.
#include "export_check.h"

#include <string_view>

#include "document/document.h"
#include "document/jconv.h"
#include "document/line_break.h"
#include "document/sjis.h"
#include "hex.h"

namespace kv::test {

namespace {

// Splits on CRLF and returns the first line bad accepts, quoted in hex, or empty when none; text
// ending in CRLF also tests one empty last line, since start then equals the size.
template <typename Fn>
std::string FirstLine(const std::string& text, Fn bad) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(start, end - start);
    if (bad(line)) return "\"" + Hex(line) + "\"";
    start = end + 2;
  }
  return {};
}

}  // namespace

TextWriter WriteDocument(const Document& document) {
  TextWriter writer;
  const auto& elements = document.elements;
  for (std::int32_t i = elements.empty() ? -1 : 0; i >= 0;
       i = elements[static_cast<std::size_t>(i)].next)
    writer.WriteElement(document, elements[static_cast<std::size_t>(i)]);
  return writer;
}

std::string LongLine(const std::string& text) {
  return FirstLine(text, [](std::string_view line) {
    // 73 bytes are allowed only when the last is a space, e.g. 72 characters and a trailing blank.
    return line.size() > 73 || (line.size() == 73 && line.back() != ' ');
  });
}

std::string LineEndingInsidePair(const std::string& text) {
  return FirstLine(text, [](std::string_view line) {
    // Only in a Japanese mode: the line's last byte is a lead byte whose trail byte went to the
    // next line.
    return Jconv_Mode() != 0 && Jconv_IsLeadBefore(line, line.size());
  });
}

std::string WrappedLineWithBadStart(const TextWriter& writer) {
  for (std::size_t start : writer.wrapped) {
    const std::string_view rest = std::string_view(writer.out).substr(start);
    // A wrapped start beginning with a lead byte in Japanese mode is judged on its two-byte
    // character; otherwise on its first single byte.
    const bool bad =
        rest.size() >= 2 && Jconv_Mode() != 0 && Sjis_IsLeadByte(rest[0])
            ? Jconv_NoLineStart(rest.substr(0, 2))
            : !rest.empty() && Jconv_NoLineStartHalf(static_cast<unsigned char>(rest[0]));
    // The offending line is the wrapped text up to its CRLF, shown in hex.
    if (bad) return "\"" + Hex(rest.substr(0, rest.find("\r\n"))) + "\"";
  }
  return {};
}

}  // namespace kv::test
