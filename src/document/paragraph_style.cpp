// The rules of the fourteen paragraph styles; see paragraph_style.h.
#include "document/paragraph_style.h"

#include <array>

namespace kv {

namespace {

// Entries are indexed by the ParagraphStyle values, so their order must follow that enum: entry 8
// is Listing and 13 is BlockQuote. Only H1 to H7 add space, one line before and after; only
// BlockQuote indents; XMP and PlainText wrap without filling.
constexpr std::array<StyleRules, kStyleCount> kRules = {{
    {"Normal", true, true, 0, 0, 0},
    {"H1", true, true, 1, 1, 0},
    {"H2", true, true, 1, 1, 0},
    {"H3", true, true, 1, 1, 0},
    {"H4", true, true, 1, 1, 0},
    {"H5", true, true, 1, 1, 0},
    {"H6", true, true, 1, 1, 0},
    {"H7", true, true, 1, 1, 0},
    {"Listing", false, false, 0, 0, 0},
    {"XMP", true, false, 0, 0, 0},
    {"PlainText", true, false, 0, 0, 0},
    {"Pre", false, false, 0, 0, 0},
    {"Address", true, true, 0, 0, 0},
    {"BlockQuote", true, true, 0, 0, 1},
}};

}  // namespace

const StyleRules& Style_Rules(int style) {
  // Any out-of-range index, such as -1 or 14, falls back to Normal's rules instead of reading past
  // the table.
  if (style < 0 || style >= kStyleCount) style = STYLE_NORMAL;
  return kRules[static_cast<std::size_t>(style)];
}

}  // namespace kv
