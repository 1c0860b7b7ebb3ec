// Hit tests of the document view; see view_hit.h.
#include "layout/view_hit.h"

#include <algorithm>
#include <vector>

#include "core/dbcs.h"
#include "layout/layout.h"
#include "layout/render.h"
#include "layout/style_sheet.h"
#include "layout/text_measurer.h"

namespace kv {

namespace {

const Element& At(const Document& d, int i) {
  return d.elements[static_cast<std::size_t>(i)];
}

bool Holds(const Element& e, ViewPoint p) {
  return p.x >= e.left && p.x < e.right && p.y >= e.top && p.y < e.bottom;
}

// Calls `visit(index)` for each element of line `line`, in chain order, until it
// returns true; the index it stopped at, or -1.
template <typename Visit>
int WalkLine(const Document& d, int line, Visit visit) {
  const LineRecord& l = d.lines[static_cast<std::size_t>(line)];
  std::size_t steps = 0;
  for (int i = l.first;
       i >= 0 && static_cast<std::size_t>(i) < d.elements.size() && steps <= d.elements.size();
       i = At(d, i).next, ++steps) {
    if (visit(i)) return i;
    if (i == l.last) break;
  }
  return -1;
}

// The first element on the line at the point that holds it and passes `want`.
template <typename Want>
int ElementAt(const Document& d, ViewPoint p, Want want) {
  const int line = Layout_LineAt(d, p.y);
  if (line < 0) return -1;
  return WalkLine(d, line, [&](int i) { return want(At(d, i)) && Holds(At(d, i), p); });
}

// The last text element on lines before `line` (searching backwards), or -1.
int LastTextBefore(const Document& d, int line) {
  for (int l = line - 1; l >= 0; --l) {
    int last = -1;
    WalkLine(d, l, [&](int i) {
      if (At(d, i).type == EL_TEXT) last = i;
      return false;
    });
    if (last >= 0) return last;
  }
  return -1;
}

int TextLength(const Element& e) {
  return std::max(e.text_length, 0);
}

// An offset inside a double-byte character moves back to its lead byte.
int Whole(std::string_view text, int offset, bool double_byte) {
  if (!double_byte || offset <= 0 || offset >= static_cast<int>(text.size())) return offset;
  std::size_t i = 0;
  while (i < static_cast<std::size_t>(offset)) {
    const std::size_t n = Dbcs_CharLength(text, i);
    if (i + n > static_cast<std::size_t>(offset)) return static_cast<int>(i);
    i += n;
  }
  return offset;
}

// The offset of the point in a text element it lies inside horizontally.
int OffsetIn(const Document& d, FontSystem& fonts, const Element& e, int x, bool double_byte) {
  const std::string_view text = Document_Text(d, e);
  const Font* font = Render_ElementFont(d, e, fonts);
  if (!font || text.empty()) return 0;
  std::vector<int> widths(text.size());
  font->PrefixWidths(text, widths);
  // The start takes the character under the point, the end the characters left
  // of it: both are the number of leading bytes whose extent fits left of it.
  const int px = x - e.left;
  const auto found = std::upper_bound(widths.begin(), widths.end(), px);
  const int offset = static_cast<int>(found - widths.begin());
  return Whole(text, std::min(offset, static_cast<int>(text.size())), double_byte);
}

}  // namespace

bool View_IsLinkElement(const Element& e) {
  return (e.link_flags & (LINK_IS_LINK | LINK_SERVER_MAP | LINK_CLIENT_MAP)) != 0;
}

int View_LinkAt(const Document& d, ViewPoint p) {
  return ElementAt(d, p, View_IsLinkElement);
}

int View_ImageAt(const Document& d, ViewPoint p) {
  return ElementAt(
      d, p, [](const Element& e) { return e.type == EL_IMAGE || e.type == EL_IMAGE_SUBMIT; });
}

ViewPoint View_PointInImage(const Document& d, const Element& e, ViewPoint p) {
  const StyleSheet& sheet = d.style_sheet ? *d.style_sheet : Style_Fallback();
  const bool framed = (e.link_flags & (LINK_IS_LINK | LINK_CLIENT_MAP)) != 0;
  const int border = framed ? sheet.image_border : 0;
  return {std::max(p.x - e.left - border, 0), std::max(p.y - e.top - border, 0)};
}

std::optional<TextPosition> View_TextHit(const Document& d, FontSystem& fonts, ViewPoint p,
                                         HitEnd end, bool double_byte) {
  const int first_line = Layout_LineAt(d, p.y);
  if (first_line < 0) return std::nullopt;
  const int lines = static_cast<int>(d.lines.size());
  int previous = LastTextBefore(d, first_line);
  for (int line = first_line; line < lines; ++line) {
    std::optional<TextPosition> hit;
    WalkLine(d, line, [&](int i) {
      const Element& e = At(d, i);
      if (e.type != EL_TEXT) return false;
      if (e.bottom <= p.y) {
        previous = i;
        return false;
      }
      if (p.y < e.top || p.x < e.left) {
        if (end == HitEnd::kStart || previous < 0)
          hit = TextPosition{i, 0};
        else
          hit = TextPosition{previous, TextLength(At(d, previous))};
        return true;
      }
      if (p.x < e.right) {
        hit = TextPosition{i, OffsetIn(d, fonts, e, p.x, double_byte)};
        return true;
      }
      previous = i;
      return false;
    });
    if (hit) return hit;
  }
  // Past the last text element.
  if (previous < 0) return std::nullopt;
  return TextPosition{previous, end == HitEnd::kStart ? 0 : TextLength(At(d, previous))};
}

std::vector<Rect> View_ImageBoxes(const Document& d, const ImageRecord& image, int top,
                                  int bottom) {
  std::vector<Rect> boxes;
  const auto from = std::upper_bound(d.lines.begin(), d.lines.end(), top,
                                     [](int y, const LineRecord& l) { return y < l.bottom; });
  for (auto line = from; line != d.lines.end() && line->top < bottom; ++line) {
    WalkLine(d, static_cast<int>(line - d.lines.begin()), [&](int i) {
      const Element& e = At(d, i);
      if (Document_ImageOf(d, e) == &image) boxes.push_back({e.left, e.top, e.right, e.bottom});
      return false;
    });
  }
  return boxes;
}

bool View_Before(const Document& d, TextPosition a, TextPosition b) {
  if (a.element == b.element) return a.offset < b.offset;
  const int la = Layout_LineAt(d, At(d, a.element).top);
  const int lb = Layout_LineAt(d, At(d, b.element).top);
  if (la != lb) return la < lb;
  if (la < 0) return a.element < b.element;
  int first = -1;
  WalkLine(d, la, [&](int i) {
    if (i == a.element || i == b.element) first = i;
    return first >= 0;
  });
  return first == a.element;
}

}  // namespace kv
