// Finding text in a document, as the Find and Find Again commands do: character
// by character along the text elements in chain order, a match running on from
// one text element into the next only when they are neighbours in the chain (a
// line break or any other element between ends it). Double-byte characters match
// only the same two bytes, so a search never matches on the second byte of a
// Shift-JIS character; single bytes compare without regard to ASCII case unless
// the case must match.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document/document.h"

namespace kv {

// The longest find string a window keeps.
inline constexpr std::size_t kFindTextMax = 511;

struct FindMatch {
  TextPosition start;
  TextPosition end;  // after the last byte of the match
};

enum class FindDirection { kForward, kBackward };

struct FindRequest {
  std::string_view text;
  bool match_case = false;
  bool double_byte = true;  // the text is Shift-JIS (the conversion is on)
  FindDirection direction = FindDirection::kForward;
};

// Forward, the first match that starts one character after the selection start
// (at the first text byte of the document when nothing is selected); backward,
// the last match that starts before the selection start (before the end of the
// document when nothing is selected). nullopt when there is none.
std::optional<FindMatch> View_Find(const Document& document, const FindRequest& request);

// The find string as a window keeps it: at most kFindTextMax bytes, never ending
// inside a double-byte character.
std::string View_FindText(std::string_view text, bool double_byte);

}  // namespace kv
