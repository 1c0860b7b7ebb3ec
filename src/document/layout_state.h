// The records layout keeps in a document between incremental passes: one line
// record per laid-out line, and the state of the line being laid out, which is
// copied before each line so that a provisional last line can be undone.
#pragma once

#include <cstdint>

namespace kv {

struct LineRecord {
  std::int32_t first = -1;  // element indices
  std::int32_t last = -1;
  std::int32_t top = 0;
  std::int32_t bottom = 0;
};

struct LayoutState {
  std::int32_t first = -1;  // first and last element of the current line
  std::int32_t last = -1;
  std::int32_t left_margin = 0;
  std::int32_t right_limit = 0;
  std::int32_t top = 0;  // of the current line
  std::int32_t bottom = 0;
  std::int32_t baseline = -1;  // until a text element sets it
  std::int32_t line_gap = -1;  // leading of the line's first font, until set
  std::int32_t space_below = 0;
  std::int32_t space_given = 0;  // by the empty lines before this one
  std::int32_t indent = 0;
  std::int32_t width = 0;                // the largest right edge of the lines laid out so far
  std::int32_t last_complete_line = -1;  // as this state last left it
};

}  // namespace kv
