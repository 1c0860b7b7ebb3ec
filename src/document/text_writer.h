// Writing a document's elements as plain text, one element at a time: filled
// text is wrapped at 72 columns, preformatted text is written as it is, breaks,
// vertical space and rules become CR LF line ends (a rule is 72 '-' on a line of
// its own), tabs stay tabs, and everything else writes nothing.
//
// Wrapping never makes a line longer than 72 bytes, except by one space that
// ends it; it never splits a double-byte character; and it never begins a line
// with a character that may not begin one (the Japanese rule of line_break.h),
// unless a single word fills whole lines and has to be cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Document;
struct Element;

inline constexpr int kTextColumns = 72;

class TextWriter {
 public:
  // Text_WriteElement: the element as plain text.
  void WriteElement(const Document& document, const Element& element);
  // Text of a filled style, wrapped.
  void WriteWrapped(std::string_view text);
  // Text of a preformatted style, as it is.
  void WriteVerbatim(std::string_view text);
  // CR LF.
  void LineEnd();

  std::string out;
  int lines = 0;   // line ends written
  int column = 0;  // bytes since the last line end
  // Where lines begin that wrapping made (offsets into `out`).
  std::vector<std::size_t> wrapped;

 private:
  void Wrap();
};

}  // namespace kv
