// Finding text; see view_find.h.
#include "layout/view_find.h"

#include <algorithm>

#include "core/dbcs.h"

namespace kv {

namespace {

bool IsText(const Document& d, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < d.elements.size() &&
         d.elements[static_cast<std::size_t>(i)].type == EL_TEXT;
}

std::size_t CharLength(std::string_view s, std::size_t i, bool double_byte) {
  return double_byte ? Dbcs_CharLength(s, i) : 1;
}

char Fold(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A place in the text of the chain; it moves on into the next element only while
// that one is text too.
struct Cursor {
  const Document& d;
  int element;
  std::size_t offset;

  std::string_view Text() const {
    return Document_Text(d, d.elements[static_cast<std::size_t>(element)]);
  }
  // Skips the ends of text elements into the next adjacent text; false when the
  // run of neighbouring text elements ends here.
  bool Settle(std::size_t& guard) {
    while (offset >= Text().size()) {
      const int next = d.elements[static_cast<std::size_t>(element)].next;
      if (!IsText(d, next) || ++guard > d.elements.size()) return false;
      element = next;
      offset = 0;
    }
    return true;
  }
};

// Whether the needle matches at `at`; `end` is set after its last byte.
bool MatchAt(Cursor at, const FindRequest& r, TextPosition& end) {
  std::size_t guard = 0;
  std::size_t i = 0;
  const std::string_view needle = r.text;
  while (i < needle.size()) {
    if (!at.Settle(guard)) return false;
    const std::string_view text = at.Text();
    const std::size_t n = CharLength(needle, i, r.double_byte);
    const std::size_t h = CharLength(text, at.offset, r.double_byte);
    if (n != h) return false;
    if (n == 2) {
      if (needle.substr(i, 2) != text.substr(at.offset, 2)) return false;
    } else {
      const char a = needle[i];
      const char b = text[at.offset];
      if (r.match_case ? a != b : Fold(a) != Fold(b)) return false;
    }
    i += n;
    at.offset += h;
  }
  end = {at.element, static_cast<std::int32_t>(at.offset)};
  return true;
}

}  // namespace

std::optional<FindMatch> View_Find(const Document& d, const FindRequest& r) {
  if (r.text.empty() || d.elements.empty()) return std::nullopt;
  const TextPosition sel = d.selection_start;
  const bool has_selection =
      sel.element >= 0 && static_cast<std::size_t>(sel.element) < d.elements.size();
  const bool forward = r.direction == FindDirection::kForward;

  // Forward: from one character after the selection start. Backward: every match
  // from the top that starts before it, keeping the last.
  int element = 0;
  std::size_t offset = 0;
  if (forward && has_selection) {
    element = sel.element;
    const std::string_view text = Document_Text(d, d.elements[static_cast<std::size_t>(element)]);
    offset = static_cast<std::size_t>(std::max(sel.offset, 0));
    if (IsText(d, element) && offset < text.size())
      offset += CharLength(text, offset, r.double_byte);
    else
      offset = text.size() + 1;  // no character here: the next element
  }
  std::optional<FindMatch> last;
  std::size_t steps = 0;
  for (int i = element;
       i >= 0 && static_cast<std::size_t>(i) < d.elements.size() && steps <= d.elements.size();
       i = d.elements[static_cast<std::size_t>(i)].next, ++steps, offset = 0) {
    if (!IsText(d, i)) continue;
    const std::string_view text = Document_Text(d, d.elements[static_cast<std::size_t>(i)]);
    for (std::size_t o = offset; o < text.size(); o += CharLength(text, o, r.double_byte)) {
      if (!forward && has_selection && i == sel.element &&
          o >= static_cast<std::size_t>(std::max(sel.offset, 0)))
        return last;
      TextPosition end;
      if (!MatchAt(Cursor{d, i, o}, r, end)) continue;
      FindMatch match{{i, static_cast<std::int32_t>(o)}, end};
      if (forward) return match;
      last = match;
    }
    if (!forward && has_selection && i == sel.element) return last;
  }
  return last;
}

std::string View_FindText(std::string_view text, bool double_byte) {
  if (text.size() <= kFindTextMax) return std::string(text);
  return std::string(
      text.substr(0, double_byte ? Dbcs_FitLength(text, kFindTextMax) : kFindTextMax));
}

}  // namespace kv
