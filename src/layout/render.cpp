// Drawing a document: finding the lines to draw, text, rules, frames and the
// selection; see render.h.
#include "layout/render.h"

#include <algorithm>

#include "core/preferences.h"
#include "document/form_hooks.h"
#include "layout/layout.h"
#include "layout/render_internal.h"
#include "layout/text_measurer.h"

namespace kv {

namespace {

constexpr Color kDarkGrey{128, 128, 128};
constexpr Color kLightGrey{192, 192, 192};
constexpr Color kWhite{255, 255, 255};

// Half-open overlap test: a box with no width or no height never meets the area, so empty markers
// are not drawn.
bool Meets(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

const StyleSheet& SheetOf(const Document& d) {
  return d.style_sheet ? *d.style_sheet : Style_Fallback();
}

// Links get an underline when the preference asks for it, as LineContext does in layout.
int FormatOf(const Element& e) {
  int format = e.format;
  if ((e.link_flags & LINK_IS_LINK) && Prefs().anchor_underline) format |= FORMAT_UNDERLINE;
  return format;
}

Color LinkColor(const Element& e) {
  const Preferences& prefs = Prefs();
  return Color_FromPrefs((e.link_flags & LINK_VISITED) ? prefs.anchor_color_visited
                                                       : prefs.anchor_color);
}

// Positions are converted to the device by subtracting the scroll; with the opaque option, the
// text's box is filled with the background first.
void DrawText(const RenderContext& c, const Element& e) {
  const Font* font = Style_Font(c.sheet, e.style, FormatOf(e), c.fonts);
  if (!font) return;
  const Rect r = c.OnDevice(e);
  if (c.options.opaque) c.painter.FillRect(r, Render_BackgroundColor());
  const Color color = (e.link_flags & LINK_IS_LINK) ? LinkColor(e) : kWindowText;
  c.painter.Text(*font, r.left, e.baseline - c.options.scroll.y, Document_Text(c.document, e),
                 color);
}

// On a printer or a white background the rule is one line through its middle; on grey it is a
// groove of dark, light and white lines with small end caps.
void DrawRule(const RenderContext& c, const Element& e) {
  const Rect r = c.OnDevice(e);
  const int m = (r.top + r.bottom) / 2;
  Painter& p = c.painter;
  if (c.options.printer || !Prefs().grey_background) {
    p.Line(r.left, m, r.right - 1, m, kWindowText);
    return;
  }
  p.Line(r.left, m - 1, r.right - 1, m - 1, kDarkGrey);
  p.Line(r.left, m, r.right - 1, m, kLightGrey);
  p.Line(r.left, m + 1, r.right - 1, m + 1, kWhite);
  p.Line(r.left, m - 1, r.left, m + 1, kDarkGrey);
  p.Line(r.right - 1, m, r.right - 1, m + 1, kWhite);
}

// The sunken frame one pixel outside a text control.
void DrawSunkenFrame(const RenderContext& c, const Element& e) {
  // Dark on the top and left, white on the bottom and right, so the control looks set into the
  // page.
  const Rect r = c.OnDevice(e);
  const Rect o{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
  Painter& p = c.painter;
  p.Line(o.left, o.top, o.right - 1, o.top, kDarkGrey);
  p.Line(o.left, o.top, o.left, o.bottom - 1, kDarkGrey);
  p.Line(o.left, o.bottom - 1, o.right - 1, o.bottom - 1, kWhite);
  p.Line(o.right - 1, o.top, o.right - 1, o.bottom - 1, kWhite);
}

void DrawElement(const RenderContext& c, const Element& e) {
  switch (e.type) {
    case EL_TEXT:
      DrawText(c, e);
      return;
    case EL_IMAGE:
    case EL_IMAGE_SUBMIT:
      Render_Image(c, e);
      return;
    case EL_RULE:
      DrawRule(c, e);
      return;
    default:
      break;
  }
  // Of the other elements only visible form controls are drawn.
  if (!Element_IsFormControl(e.type) || e.type == EL_HIDDEN) return;
  const bool text_control =
      e.type == EL_TEXT_FIELD || e.type == EL_PASSWORD || e.type == EL_TEXT_AREA;
  // The frame is drawn only on screen with a grey background, and only for a control that has a
  // record.
  if (text_control && !c.options.printer && Prefs().grey_background &&
      Document_ControlOf(c.document, e))
    DrawSunkenFrame(c, e);
  if (c.options.print) Render_ControlPicture(c, e);
}

// Calls `each` for the elements from `first` to `last` in chain order.
template <typename Each>
void Walk(const Document& d, int first, int last, Each each) {
  std::size_t steps = 0;
  for (int i = first;
       i >= 0 && static_cast<std::size_t>(i) < d.elements.size() && steps++ <= d.elements.size();) {
    const Element& e = d.elements[static_cast<std::size_t>(i)];
    each(e, i);
    if (i == last) break;
    i = e.next;
  }
}

}  // namespace

Color Render_BackgroundColor() {
  return Prefs().grey_background ? kLightGrey : kWhite;
}

void Render_Draw(const Document& d, Painter& painter, FontSystem& fonts, const RenderOptions& o) {
  if (o.background) painter.FillRect(o.area, Render_BackgroundColor());
  if (d.lines.empty()) return;
  const RenderContext c{d, painter, fonts, o, SheetOf(d)};
  // The area in document coordinates, against which element boxes are tested.
  const Rect area{o.area.left + o.scroll.x, o.area.top + o.scroll.y, o.area.right + o.scroll.x,
                  o.area.bottom + o.scroll.y};
  auto draw = [&](const Element& e, int) {
    const Rect r{e.left, e.top, e.right, e.bottom};
    if (Meets(r, area)) DrawElement(c, e);
  };
  // An explicit element range takes precedence over the line search; a missing first means element
  // 0, and a missing last runs to the end of the chain.
  if (o.first >= 0 || o.last >= 0) {
    Walk(d, o.first >= 0 ? o.first : 0, o.last, draw);
  } else {
    // The lines that meet the area: from the first whose bottom is below its top
    // to the last whose top is above its bottom.
    const auto lines = std::span<const LineRecord>(d.lines);
    const auto from = std::upper_bound(lines.begin(), lines.end(), area.top,
                                       [](int y, const LineRecord& l) { return y < l.bottom; });
    const auto to = std::lower_bound(lines.begin(), lines.end(), area.bottom,
                                     [](const LineRecord& l, int y) { return l.top < y; });
    for (auto line = from; line < to; ++line)
      Walk(d, line->first, line->last, draw);
  }
  // The selection is drawn over the content except on a printer.
  if (!o.printer) Render_Selection(d, painter, fonts, o);
}

const Font* Render_ElementFont(const Document& d, const Element& e, FontSystem& fonts) {
  return Style_Font(SheetOf(d), e.style, FormatOf(e), fonts);
}

void Render_Selection(const Document& d, Painter& painter, FontSystem& fonts,
                      const RenderOptions& o) {
  const TextPosition start = d.selection_start;
  const TextPosition end = d.selection_end;
  // Nothing is drawn unless both ends of the selection name an element.
  if (start.element < 0 || end.element < 0) return;
  const RenderContext c{d, painter, fonts, o, SheetOf(d)};
  const Rect area{o.area.left + o.scroll.x, o.area.top + o.scroll.y, o.area.right + o.scroll.x,
                  o.area.bottom + o.scroll.y};
  Walk(d, start.element, end.element, [&](const Element& e, int i) {
    if (e.type != EL_TEXT || !Meets({e.left, e.top, e.right, e.bottom}, area)) return;
    const std::string_view text = Document_Text(d, e);
    const auto length = static_cast<std::int32_t>(text.size());
    // Only the first and last elements are cut at their offsets, which are clamped to the text;
    // the elements between are highlighted whole.
    const std::int32_t from = i == start.element ? std::clamp(start.offset, 0, length) : 0;
    const std::int32_t to = i == end.element ? std::clamp(end.offset, 0, length) : length;
    if (from >= to) return;
    const Font* font = Style_Font(c.sheet, e.style, FormatOf(e), fonts);
    if (!font) return;
    const Rect r = c.OnDevice(e);
    // The highlight spans the advance of the text before each offset, and the selected bytes are
    // drawn again in the highlight colour over it.
    const int x1 =
        r.left + Layout_MeasureText(font, text.substr(0, static_cast<std::size_t>(from))).width;
    const int x2 =
        r.left + Layout_MeasureText(font, text.substr(0, static_cast<std::size_t>(to))).width;
    painter.FillRect({x1, r.top, x2, r.bottom}, kHighlight);
    painter.Text(*font, x1, e.baseline - o.scroll.y,
                 text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)),
                 kHighlightText);
  });
}

// Greedy wrapping that cuts after spaces, keeping each space at the end of its line. For example,
// "ab cd" in a width that holds "ab " but not all of it gives "ab " and "cd".
std::vector<std::string_view> Render_WrapText(const Font& font, std::string_view text, int width) {
  std::vector<std::string_view> lines;
  std::vector<int> widths(text.size());
  while (!text.empty()) {
    font.PrefixWidths(text, widths);
    std::size_t cut = text.size();
    if (widths[text.size() - 1] > width) {
      // After the last space that still fits; a first word too wide stands alone.
      std::size_t last_space = 0;
      std::size_t first_space = text.size();
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ') continue;
        if (first_space == text.size()) first_space = i;
        if (widths[i] <= width) last_space = i + 1;
      }
      // With no space that fits, the cut falls after the first space; with no space at all, the
      // rest stays one line.
      cut = last_space > 0 ? last_space : std::min(text.size(), first_space + 1);
    }
    lines.push_back(text.substr(0, cut));
    text.remove_prefix(cut);
  }
  return lines;
}

void Render_TextInBox(Painter& painter, const Font& font, const Rect& box, std::string_view text,
                      Color color, bool wrap) {
  // An empty box draws nothing; otherwise all text is clipped to it.
  if (box.right <= box.left || box.bottom <= box.top) return;
  painter.SetClip(box);
  const FontMetrics& m = font.Metrics();
  int top = box.top;
  const std::vector<std::string_view> lines =
      wrap ? Render_WrapText(font, text, box.right - box.left)
           : std::vector<std::string_view>{text};
  for (std::string_view line : lines) {
    // Lines start until the top reaches the box's bottom; a line cut by the bottom is clipped. The
    // step of at least 1 keeps the top advancing.
    if (top >= box.bottom) break;
    painter.Text(font, box.left, top + m.ascent, line, color);
    top += std::max(m.height, 1);
  }
  painter.ClearClip();
}

}  // namespace kv
