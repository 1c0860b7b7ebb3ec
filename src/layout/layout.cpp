// Passes of layout over a document: incremental, from the top, for printing; the
// scroll limits; the image-arrival check. See layout.h.
#include "layout/layout.h"

#include <algorithm>
#include <new>

#include "document/image_hooks.h"
#include "layout/layout_line.h"
#include "layout/text_measurer.h"

namespace kv {

namespace {

std::function<LayoutView*(BrowserWindow*)>& Resolver() {
  // This is empty until Layout_SetViewResolver runs, and Layout_ViewOf returns null until then.
  static std::function<LayoutView*(BrowserWindow*)> resolver;
  return resolver;
}

const StyleSheet& SheetOf(const Document& document) {
  return document.style_sheet ? *document.style_sheet : Style_Fallback();
}

// A fresh state for a pass from the top.
void StartFromTop(Document& d, LayoutState& s, int left, int right, int top) {
  d.lines.clear();
  d.last_complete_line = -1;
  s = LayoutState{};
  s.left_margin = left;
  s.right_limit = right;
  s.top = top;
  // The first line gets no space above it.
  s.space_given = 100000;
}

// Lays out lines from `start` until the context's end mark; returns how many.
// With `provisional`, the last line made is undone (state and record) when more
// of the document may arrive.
int LayLines(LineContext& c, LayoutState& s, int start, bool provisional) {
  Document& d = c.document;
  const StyleSheet& sheet = c.sheet;
  LayoutState before_last;
  int made = 0;
  // guard limits the loop to one more pass than there are elements, so a cycle in the next links
  // cannot loop forever.
  std::size_t guard = 0;
  for (int e = start; e >= 0 && e != c.end_mark &&
                      static_cast<std::size_t>(e) < d.elements.size() && guard <= d.elements.size();
       ++guard) {
    before_last = s;
    s.first = e;
    // Example: indent_step 20, indent 2 and left_margin 8 give x0 48. The 64-bit product is
    // clamped rather than overflowing.
    const int x0 = Layout_Clamp(std::int64_t{sheet.indent_step} * s.indent + s.left_margin);
    if (Layout_Line(c, s, x0)) Layout_AlignLine(c, s);
    try {
      d.lines.push_back({s.first, s.last, s.top, s.bottom});
    } catch (const std::bad_alloc&) {
      // On an allocation failure the state goes back to before this line, so state and records
      // stay in step.
      s = before_last;  // the pass stops with the lines it has
      break;
    }
    ++made;
    // The document width is the largest right edge of any element of the line; the walk is bounded
    // by the element count.
    for (int i = s.first, steps = 0; i >= 0; i = d.elements[static_cast<std::size_t>(i)].next) {
      s.width = std::max(s.width, d.elements[static_cast<std::size_t>(i)].right);
      if (i == s.last || static_cast<std::size_t>(++steps) > d.elements.size()) break;
    }
    if (s.line_gap < 0) s.line_gap = 0;
    s.top = Layout_Clamp(std::int64_t{s.bottom} + s.line_gap);
    if (s.last < 0) break;
    e = d.elements[static_cast<std::size_t>(s.last)].next;
  }
  // A provisional pass drops its last line, because text still to come may change it; the next
  // pass lays it out again from last_complete_line.
  if (provisional && made > 0) {
    d.lines.pop_back();
    s = before_last;
    --made;
  }
  d.last_complete_line = static_cast<std::int32_t>(d.lines.size()) - 1;
  return made;
}

void FinishPass(Document& d, const LayoutState& s) {
  d.height = d.lines.empty() ? 0 : d.lines.back().bottom;
  d.width = s.width;
  // After splits an offset may now fall in a later piece of its run.
  for (TextPosition* cursor : {&d.selection_start, &d.selection_end}) {
    std::size_t steps = 0;
    while (cursor->element >= 0 && static_cast<std::size_t>(cursor->element) < d.elements.size() &&
           steps++ < d.elements.size()) {
      const Element& e = d.elements[static_cast<std::size_t>(cursor->element)];
      if (e.type != EL_TEXT || cursor->offset <= e.text_length || e.next < 0 ||
          d.elements[static_cast<std::size_t>(e.next)].type != EL_TEXT)
        break;
      cursor->offset -= e.text_length;
      cursor->element = e.next;
    }
  }
}

}  // namespace

void Layout_SetViewResolver(std::function<LayoutView*(BrowserWindow*)> resolver) {
  Resolver() = std::move(resolver);
}

LayoutView* Layout_ViewOf(BrowserWindow* window) {
  return Resolver() && window ? Resolver()(window) : nullptr;
}

void Layout_Continue(BrowserWindow* window, Document& document) {
  if (LayoutView* view = Layout_ViewOf(window)) Layout_Continue(document, *view);
}

void Layout_Continue(Document& d, LayoutView& view) {
  if (d.elements.empty()) return;
  const StyleSheet& sheet = SheetOf(d);
  if (!d.layout) d.layout = std::make_unique<LayoutState>();
  LayoutState& s = *d.layout;
  const Rect client = view.ClientRect();
  const int old_complete = d.last_complete_line;
  // A pass restarts from the top when the client width changed, nothing is complete, or
  // last_complete_line was lowered behind the state's back (Layout_All, Layout_ImagesChanged).
  const bool restart =
      client.right - client.left != d.laid_out_client.right - d.laid_out_client.left ||
      d.last_complete_line < 0 || d.last_complete_line != s.last_complete_line;
  d.laid_out_client = client;
  int start = 0;
  if (restart) {
    StartFromTop(d, s, sheet.left_margin, client.right - client.left - sheet.left_margin,
                 sheet.top_margin);
  } else {
    // Lines past the last complete one are dropped, and the pass resumes at the element after that
    // line's last.
    d.lines.resize(static_cast<std::size_t>(d.last_complete_line) + 1);
    start = d.elements[static_cast<std::size_t>(d.lines.back().last)].next;
  }
  LineContext context(d, sheet, view.Fonts());
  // The element still growing is laid out by a later pass.
  context.end_mark = d.complete ? -1 : d.last_element;
  LayLines(context, s, start, !d.complete);
  s.last_complete_line = d.last_complete_line;
  FinishPass(d, s);
  Layout_ScrollLimits(d, view);
  if (restart || d.last_complete_line != old_complete) {
    // The repaint starts at the first changed line in view coordinates, never above the client
    // top; a restart repaints the whole client, scroll bar included.
    const int first_changed = restart ? 0 : old_complete + 1;
    int top = first_changed < static_cast<int>(d.lines.size())
                  ? d.lines[static_cast<std::size_t>(first_changed)].top - view.Scroll().y
                  : 0;
    top = std::max(top, client.top);
    if (restart) top = client.top;
    view.Invalidate({client.left, top, client.right + view.ScrollBarWidth(), client.bottom});
  }
}

void Layout_All(Document& document, LayoutView& view) {
  document.last_complete_line = -1;
  Layout_Continue(document, view);
}

void Layout_Print(Document& d, const Rect& page, FontSystem& fonts, int image_zoom) {
  if (d.elements.empty()) return;
  const StyleSheet& sheet = SheetOf(d);
  if (!d.layout) d.layout = std::make_unique<LayoutState>();
  LayoutState& s = *d.layout;
  StartFromTop(d, s, sheet.left_margin + page.left, page.right - sheet.left_margin,
               Layout_Clamp(std::int64_t{page.top} + sheet.top_margin));
  LineContext context(d, sheet, fonts);
  context.printing = true;
  // The image zoom is held between 1 and 10000 whatever the caller passes.
  context.image_zoom = std::clamp(image_zoom, 1, 10000);
  LayLines(context, s, 0, false);
  s.last_complete_line = d.last_complete_line;
  FinishPass(d, s);
}

void Layout_ScrollLimits(Document& d, LayoutView& view) {
  const Rect client = view.ClientRect();
  const std::int64_t vertical = std::max<std::int64_t>(
      0, std::int64_t{d.height} + client.top + SheetOf(d).top_margin - client.bottom);
  d.scroll_limit_y = Layout_Clamp(vertical);
  // The scroll bar's range (limit / unit) stays within 16 bits.
  d.scroll_unit_y =
      std::max<std::int32_t>(1, static_cast<std::int32_t>((vertical + 32766) / 32767));
  d.scroll_limit_x =
      Layout_Clamp(std::max<std::int64_t>(0, std::int64_t{d.width} + client.left - client.right));
  ScrollPosition position = view.Scroll();
  const ScrollPosition clamped{std::clamp(position.x, 0, d.scroll_limit_x),
                               std::clamp(position.y, 0, d.scroll_limit_y)};
  if (clamped.x != position.x || clamped.y != position.y) view.SetScroll(clamped);
  d.top_element = Layout_TopElement(d, clamped.y);
  view.ScrollLimitsChanged(d);
}

int Layout_LineAt(const Document& d, int y) {
  if (d.lines.empty()) return -1;
  // This finds the first line whose bottom is below y; a y past every line maps to the last line.
  auto found =
      std::upper_bound(d.lines.begin(), d.lines.end(), y,
                       [](int value, const LineRecord& line) { return value < line.bottom; });
  if (found == d.lines.end()) return static_cast<int>(d.lines.size()) - 1;
  return static_cast<int>(found - d.lines.begin());
}

int Layout_TopElement(const Document& d, int scroll_y) {
  if (scroll_y <= 0) return 0;
  const int line = Layout_LineAt(d, scroll_y);
  return line < 0 ? 0 : d.lines[static_cast<std::size_t>(line)].first;
}

TextExtent Layout_MeasureText(const Font* font, std::string_view bytes) {
  if (!font || bytes.empty()) return {};
  return {font->Width(bytes), font->Metrics().height};
}

bool Layout_ImagesChanged(Document& d) {
  if (d.lines.empty()) return false;
  const StyleSheet& sheet = SheetOf(d);
  std::size_t line = 0;
  std::size_t steps = 0;
  // The walk follows the elements of the laid-out lines, tracking which line each element is on,
  // and is bounded by the element count.
  for (int i = d.lines.front().first; i >= 0 && steps++ <= d.elements.size();) {
    const Element& e = d.elements[static_cast<std::size_t>(i)];
    if (e.type == EL_IMAGE || e.type == EL_IMAGE_SUBMIT) {
      const ImageRecord* image = Document_ImageOf(d, e);
      if (image && image->SizeKnown()) {
        const BoxSize box = Layout_KnownImageBox(sheet, e, *image, 100);
        if (box.width != e.right - e.left || box.height != e.bottom - e.top) {
          d.last_complete_line = static_cast<std::int32_t>(line) - 1;
          return true;
        }
      }
    }
    // The line index advances at each line's last element, and the walk stops after the last line.
    if (i == d.lines[line].last && ++line == d.lines.size()) break;
    i = e.next;
  }
  return false;
}

}  // namespace kv
