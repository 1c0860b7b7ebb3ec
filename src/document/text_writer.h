// Writing a document's elements as plain text, one element at a time: filled
// text is wrapped at 72 columns, preformatted text is written as it is, breaks,
// vertical space and rules become CR LF line ends (a rule is 72 '-' on a line of
// its own), tabs stay tabs, and everything else writes nothing.
//
// Wrapping never makes a line longer than 72 bytes, except by one space that
// ends it; it never splits a double-byte character; and it never begins a line
// with a character that may not begin one (the Japanese rule of line_break.h),
// also where a bold, italic or linked run ends at the edge and the next run
// begins with such a mark, unless a single word fills whole lines and has to be
// cut.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Document;
struct Element;

inline constexpr int kTextColumns = 72;

// Where the text goes, in pieces that end with whole lines.
using TextSink = std::function<void(std::string_view)>;

class TextWriter {
 public:
  // The conversion mode of the preferences, read once.
  TextWriter();

  // Text_WriteElement: the element as plain text.
  void WriteElement(const Document& document, const Element& element);
  // Text of a filled style, wrapped; `following` is the run that continues the
  // line after it (the next element's text), whose first marks must not be
  // left to begin a line of their own.
  void WriteWrapped(std::string_view text, std::string_view following = {});
  // Text of a preformatted style, as it is.
  void WriteVerbatim(std::string_view text);
  // CR LF.
  void LineEnd();
  // Hands what `out` holds to the sink, when there is one.
  void Flush();

  // With a sink, the text is handed on whenever `out` holds a good amount of
  // whole lines, and at Flush; without one it stays in `out`.
  TextSink sink;
  std::string out;
  int lines = 0;   // line ends written
  int column = 0;  // bytes since the last line end
  // Where lines begin that wrapping made (offsets into `out`; without a sink).
  std::vector<std::size_t> wrapped;

 private:
  void Wrap();
  long LastBreak(std::string_view text, std::size_t room, std::size_t limit) const;
  std::size_t Glue(std::string_view following) const;
  std::size_t HardCut(std::string_view text, std::size_t room) const;
  bool MayNotBeginLine(std::string_view rest) const;

  int mode_;
};

}  // namespace kv
