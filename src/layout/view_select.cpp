// The selection; see view_select.h.
#include "layout/view_select.h"

namespace kv {

namespace {

bool Valid(const Document& d, TextPosition p) {
  return p.element >= 0 && static_cast<std::size_t>(p.element) < d.elements.size();
}

bool Same(TextPosition a, TextPosition b) {
  return a.element == b.element && a.offset == b.offset;
}

}  // namespace

// The distance is computed in 64 bits so large coordinates cannot overflow. A move of (5, 1) gives
// 26 and is a drag; (3, 4) gives 25 and stays a click.
bool View_DragStarts(ViewPoint press, ViewPoint now) {
  const long long dx = now.x - press.x;
  const long long dy = now.y - press.y;
  return dx * dx + dy * dy >= kDragStartDistanceSquared;
}

// HitEnd::kEnd sets the anchor between characters left of the point. When there is no text, the
// old selection is cleared so no stale ends remain.
bool View_BeginSelection(Document& d, FontSystem& fonts, ViewPoint point, bool double_byte) {
  const std::optional<TextPosition> at = View_TextHit(d, fonts, point, HitEnd::kEnd, double_byte);
  if (!at) {
    View_ClearSelection(d);
    return false;
  }
  d.selection_start = *at;
  d.selection_end = *at;
  d.selection_forward = true;
  return true;
}

bool View_ExtendSelection(Document& d, FontSystem& fonts, ViewPoint point, ViewPoint press,
                          bool double_byte) {
  // The anchor is the end fixed at the press: selection_start while the selection runs forward,
  // selection_end once it has turned backward.
  const TextPosition anchor = d.selection_forward ? d.selection_start : d.selection_end;
  if (!Valid(d, anchor)) return false;
  const Element& a = d.elements[static_cast<std::size_t>(anchor.element)];
  // Above the anchor's element, or on its rows left of the press, the hit uses kStart so the
  // character under the point is included.
  const bool above = point.y < a.top || (point.y < a.bottom && point.x < press.x);
  const std::optional<TextPosition> hit =
      View_TextHit(d, fonts, point, above ? HitEnd::kStart : HitEnd::kEnd, double_byte);
  if (!hit) return false;
  const TextPosition old_start = d.selection_start;
  const TextPosition old_end = d.selection_end;
  // Start always comes before end in document order; selection_forward records which end is the
  // anchor for the next move.
  if (View_Before(d, *hit, anchor)) {
    d.selection_start = *hit;
    d.selection_end = anchor;
    d.selection_forward = false;
  } else {
    d.selection_start = anchor;
    d.selection_end = *hit;
    d.selection_forward = true;
  }
  // True only when either end moved, so an unchanged selection needs no redraw.
  return !Same(old_start, d.selection_start) || !Same(old_end, d.selection_end);
}

void View_ClearSelection(Document& d) {
  d.selection_start = {};
  d.selection_end = {};
  d.selection_forward = true;
}

// Walks the chain from element 0, with a step guard so a looping chain still ends. It keeps the
// last element that is not EL_END: for text(0), text(1, length 7), END the end is {1, 7}.
void View_SelectAll(Document& d) {
  if (d.elements.empty()) return View_ClearSelection(d);
  int last = 0;
  std::size_t steps = 0;
  for (int i = 0;
       i >= 0 && static_cast<std::size_t>(i) < d.elements.size() && steps <= d.elements.size();
       i = d.elements[static_cast<std::size_t>(i)].next, ++steps) {
    if (d.elements[static_cast<std::size_t>(i)].type != EL_END) last = i;
  }
  const Element& e = d.elements[static_cast<std::size_t>(last)];
  d.selection_start = {0, 0};
  d.selection_end = {last, e.type == EL_TEXT ? e.text_length : 0};
  d.selection_forward = true;
}

// Both ends must name elements, and a selection whose ends are at the same position selects
// nothing.
bool View_HasSelection(const Document& d) {
  return Valid(d, d.selection_start) && Valid(d, d.selection_end) &&
         !Same(d.selection_start, d.selection_end);
}

}  // namespace kv
