// The fourteen paragraph styles a document is built in, and the rules each one
// brings: whether it fills lines (white space collapses and lines are filled) or is
// preformatted, whether long text may wrap, the vertical space before and after it
// and how many levels it indents. Every style sheet shares these rules; sheets
// differ only in their fonts, so the builder and the text export read them here.
#pragma once

#include <string_view>

namespace kv {

// Style indices, stored in every element.
enum ParagraphStyle : int {
  STYLE_NORMAL = 0,
  STYLE_H1 = 1,  // H1 to H7 are 1 to 7
  STYLE_H7 = 7,
  STYLE_LISTING = 8,
  STYLE_XMP = 9,
  STYLE_PLAINTEXT = 10,
  STYLE_PRE = 11,
  STYLE_ADDRESS = 12,
  STYLE_BLOCKQUOTE = 13,
};
inline constexpr int kStyleCount = 14;

struct StyleRules {
  std::string_view name;
  bool wrap;         // long text may be cut into lines
  bool fill;         // white space collapses and lines are filled
  int space_before;  // in line units
  int space_after;
  int indent;  // indentation levels
};

// The rules of a style; an index outside 0-13 gets those of Normal.
const StyleRules& Style_Rules(int style);
inline bool Style_Fills(int style) {
  return Style_Rules(style).fill;
}

}  // namespace kv
