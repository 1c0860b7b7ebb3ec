// The plain-text writer and its wrapping; see text_writer.h.
#include "document/text_writer.h"

#include <algorithm>
#include <array>

#include "document/document.h"
#include "document/jconv.h"
#include "document/line_break.h"
#include "document/paragraph_style.h"
#include "document/sjis.h"

namespace kv {

namespace {

// How much text `out` gathers before it goes to the sink.
constexpr std::size_t kSinkPiece = 64 * 1024;

}  // namespace

TextWriter::TextWriter() : mode_(Jconv_Mode()) {}

// Whether the character that begins `rest` may not begin a line.
bool TextWriter::MayNotBeginLine(std::string_view rest) const {
  if (rest.empty()) return false;
  if (mode_ != 0 && rest.size() >= 2 && Sjis_IsLeadByte(rest[0]))
    return Jconv_NoLineStart(rest.substr(0, 2));
  return Jconv_NoLineStartHalf(static_cast<unsigned char>(rest[0]), mode_);
}

// The last place in `text`, before `limit`, after which a line may end so that the
// bytes before it fit in `room` columns, a space that ends the line taking one
// column more; -1 when there is none. A break never puts a character that may not
// begin a line at the start of the next one.
long TextWriter::LastBreak(std::string_view text, std::size_t room, std::size_t limit) const {
  // The rule judges each byte by the character to its right, so the stretch
  // takes in the whole character after the last place looked at.
  const std::string_view stretch = text.substr(0, room + 3);
  std::array<unsigned char, kTextColumns + 3> allowed;
  Jconv_BreakAfter(stretch, mode_, allowed.data());
  const std::size_t last = std::min(room, text.size() - 1);
  for (std::size_t p = std::min(last + 1, limit); p-- > 0;) {
    const bool space = text[p] == ' ';
    const bool fits = space || p < room;
    if (!fits || !(space || allowed[p])) continue;
    if (MayNotBeginLine(text.substr(p + 1))) continue;
    return static_cast<long>(p);
  }
  return -1;
}

// Where to cut a word that fills a whole line: at most `room` bytes, never inside
// a double-byte character, and where possible not before a character that may
// not begin a line.
std::size_t TextWriter::HardCut(std::string_view text, std::size_t room) const {
  const bool pairs = mode_ != 0;
  auto boundary = [&](std::size_t n) { return !pairs || !Jconv_IsLeadBefore(text, n); };
  std::size_t first_fit = 0;
  for (std::size_t n = std::min(room, text.size()); n > 0; --n) {
    if (!boundary(n)) continue;
    if (first_fit == 0) first_fit = n;
    if (!MayNotBeginLine(text.substr(n))) return n;
  }
  return first_fit > 0 ? first_fit : std::min<std::size_t>(1, text.size());
}

void TextWriter::LineEnd() {
  out += "\r\n";
  ++lines;
  column = 0;
  if (sink && out.size() >= kSinkPiece) Flush();
}

void TextWriter::Flush() {
  if (!sink || out.empty()) return;
  sink(out);
  out.clear();
  wrapped.clear();
}

void TextWriter::Wrap() {
  LineEnd();
  wrapped.push_back(out.size());
}

namespace {

// The text of the run that continues the line after `element`: the next element
// when it is filled text.
std::string_view FollowingText(const Document& document, const Element& element) {
  if (element.next < 0 || static_cast<std::size_t>(element.next) >= document.elements.size())
    return {};
  const Element& next = document.elements[static_cast<std::size_t>(element.next)];
  if (next.type != EL_TEXT || !Style_Fills(next.style)) return {};
  return Document_Text(document, next);
}

}  // namespace

void TextWriter::WriteVerbatim(std::string_view text) {
  out += text;
}

// How many bytes at the start of `following` may not begin a line (closing marks
// such as "." or "。"), so must stay on the line that takes the text before them.
// A space is not counted: it may end a line, one column past the edge.
std::size_t TextWriter::Glue(std::string_view following) const {
  std::size_t n = 0;
  while (n < following.size() && following[n] != ' ' && MayNotBeginLine(following.substr(n)))
    n += mode_ != 0 && n + 1 < following.size() && Sjis_IsLeadByte(following[n]) ? 2 : 1;
  return n;
}

void TextWriter::WriteWrapped(std::string_view text, std::string_view following) {
  const std::size_t glue = Glue(following);
  while (!text.empty()) {
    const std::size_t room =
        column < kTextColumns ? static_cast<std::size_t>(kTextColumns - column) : 0;
    if (text.size() <= room) {
      // The marks that open the next run (after the end of a bold or linked word,
      // say) cannot begin the next line: when they would not fit behind this run,
      // the line ends at a break before the end of the run instead.
      if (glue > 0 && text.size() + glue > room) {
        if (const long p = LastBreak(text, room, text.size() - 1); p >= 0) {
          const auto n = static_cast<std::size_t>(p) + 1;
          out += text.substr(0, n);
          text.remove_prefix(n);
          Wrap();
          continue;
        }
        if (column != 0 && !MayNotBeginLine(text)) {
          Wrap();  // the run and its marks go on the next line together
          continue;
        }
      }
      out += text;
      column += static_cast<int>(text.size());
      return;
    }
    if (room > 0) {
      if (const long p = LastBreak(text, room, text.size()); p >= 0) {
        const auto n = static_cast<std::size_t>(p) + 1;
        out += text.substr(0, n);
        text.remove_prefix(n);
        Wrap();
        continue;
      }
    }
    if (column == 0) {
      const std::size_t n = HardCut(text, room);
      out += text.substr(0, n);
      text.remove_prefix(n);
      Wrap();
      continue;
    }
    Wrap();  // the word goes on the next line
  }
}

void TextWriter::WriteElement(const Document& document, const Element& element) {
  switch (element.type) {
    case EL_TEXT:
      if (Style_Fills(element.style))
        WriteWrapped(Document_Text(document, element), FollowingText(document, element));
      else
        WriteVerbatim(Document_Text(document, element));
      break;
    case EL_VSPACE:
      for (int i = 0; i < element.space; ++i)
        LineEnd();
      break;
    case EL_RULE:
      LineEnd();
      out.append(kTextColumns, '-');
      LineEnd();
      break;
    case EL_BREAK:
      if (column != 0 || !Style_Fills(element.style)) LineEnd();
      break;
    case EL_TAB:
      out.push_back('\t');
      break;
    default:
      break;
  }
}

}  // namespace kv
