// One line of layout: placing text, images, controls and markers, the break search
// of a run that does not fit, and the vertical alignment of a line.
#include "layout/layout_line.h"

#include <algorithm>

#include "core/preferences.h"
#include "document/form_hooks.h"
#include "document/image_hooks.h"
#include "document/jconv.h"
#include "document/line_break.h"
#include "document/sjis.h"
#include "layout/layout.h"

namespace kv {

namespace {

// Image sizes from outside are capped before they take part in arithmetic.
constexpr int kMaxImageSide = 1 << 16;

// kGoOn: the line goes on with the next element. kEndAfter: the line ends with this element.
// kEndBefore: the line ends with the previous element, and this one begins the next line.
enum class Step { kGoOn, kEndAfter, kEndBefore };

bool IsBox(const Document& document, const Element& element);

// A denominator of 0 or less leaves the value unchanged; otherwise the result truncates, e.g. 100
// at 96/72 gives 133.
std::int64_t Scale(std::int64_t value, int numerator, int denominator) {
  return denominator > 0 ? value * numerator / denominator : value;
}

// The per-line working state.
class LineBuilder {
 public:
  // The pen starts at x0, which is also the origin from which list stops and tab stops are
  // counted.
  LineBuilder(LineContext& context, LayoutState& state, int x0)
      : c_(context), s_(state), d_(context.document), x0_(x0), x_(x0) {}

  bool Run();

 private:
  Element& At(int index) { return d_.elements[static_cast<std::size_t>(index)]; }
  Step Text(int index, int previous);
  Step Image(int index);
  Step Control(int index);
  Step Marker(int index);
  void PlaceText(int index, const Font* font, int width);
  // Measures prefix widths of `text` into the context until they pass `room` or
  // the run ends; the number of bytes measured.
  std::size_t MeasureUntil(const Font& font, std::string_view text, int room);
  Step BreakRun(int index, const Font& font, std::string_view text, std::size_t measured, int room,
                std::size_t lowest);
  // An element that takes no room becomes an empty box at the pen, on the line's top.
  void Zero(Element& element) {
    element.left = element.right = x_;
    element.top = element.bottom = s_.top;
    element.baseline = s_.top;
  }
  // Done in 64 bits so the sum cannot overflow; ending exactly on the right limit still fits.
  bool Fits(int width) const { return std::int64_t{x_} + width <= s_.right_limit; }

  LineContext& c_;
  LayoutState& s_;
  Document& d_;
  int x0_;
  int x_;
  // Text, images, controls and tabs placed on this line. An element that does not fit is pushed to
  // the next line only when this is non-zero, so every line takes at least its first item even
  // when it overflows.
  int items_ = 0;
  // Set when text baselines differ or any image or control is on the line; Run returns it.
  bool align_ = false;
};

bool LineBuilder::Run() {
  // A baseline and line gap of -1 mean that no text has set them yet.
  s_.bottom = s_.top;
  s_.baseline = -1;
  s_.line_gap = -1;
  s_.space_below = 0;
  int index = s_.first;
  // kEndBefore is only returned once items_ is non-zero, so when it ends the line, `previous` is
  // always an element already on this line.
  int previous = s_.last;  // the previous line's last element
  // The chain is followed at most once round; a damaged link cannot loop.
  for (std::size_t steps = 0; steps <= d_.elements.size(); ++steps) {
    Step step;
    switch (At(index).type) {
      case EL_TEXT:
        step = Text(index, previous);
        break;
      case EL_IMAGE:
      case EL_IMAGE_SUBMIT:
        step = Image(index);
        break;
      case EL_TEXT_FIELD:
      case EL_PASSWORD:
      case EL_COMBO:
      case EL_LIST_BOX:
      case EL_TEXT_AREA:
      case EL_MULTI_LIST:
      case EL_SUBMIT:
      case EL_RESET:
      case EL_CHECKBOX:
      case EL_RADIO:
        step = Control(index);
        break;
      default:
        step = Marker(index);
        break;
    }
    if (step == Step::kEndBefore) {
      s_.last = previous;
      break;
    }
    const int next = At(index).next;
    // The line also ends at the end of the chain, at the pass's end mark (which is never laid
    // out), or at a link out of range.
    if (step == Step::kEndAfter || next < 0 || next == c_.end_mark ||
        static_cast<std::size_t>(next) >= d_.elements.size()) {
      s_.last = index;
      break;
    }
    previous = index;
    index = next;
  }
  // A line with items resets the space already given to its own space below. A line of markers
  // only adds to it, so consecutive vertical spaces count what came before. For example, 10 given
  // plus 10 more is 20.
  s_.space_given =
      items_ > 0 ? s_.space_below : Layout_Clamp(std::int64_t{s_.space_given} + s_.space_below);
  return align_;
}

// With no font the element gets no height and sits on the line's current bottom; with a font its
// box is the font's height and its baseline the ascent below the line top.
void LineBuilder::PlaceText(int index, const Font* font, int width) {
  Element& e = At(index);
  const FontMetrics* m = font ? &font->Metrics() : nullptr;
  e.left = x_;
  e.top = s_.top;
  e.right = Layout_Clamp(std::int64_t{x_} + width);
  e.bottom = Layout_Clamp(std::int64_t{s_.top} + (m ? m->height : 0));
  e.baseline = m ? Layout_Clamp(std::int64_t{s_.top} + m->ascent) : s_.bottom;
  x_ = e.right;
  s_.bottom = std::max(s_.bottom, e.bottom);
  // The first text sets the baseline from -1; a later one with a different baseline marks the line
  // for alignment, and the lowest baseline (largest y) is kept as the line's.
  if (s_.baseline != -1 && s_.baseline != e.baseline) align_ = true;
  s_.baseline = std::max(s_.baseline, e.baseline);
  ++items_;
}

Step LineBuilder::Text(int index, int previous) {
  const Element& e = At(index);
  // A piece of a run cut before may be cut again after its first byte, as the
  // whole run could: a document reads the same whatever widths cut it before.
  const bool piece = previous >= 0 && static_cast<std::size_t>(previous) < d_.elements.size() &&
                     At(previous).type == EL_TEXT && At(previous).text_offset >= 0 &&
                     At(previous).text_offset + At(previous).text_length == e.text_offset;
  const Font* font = c_.FontFor(e);
  // The line gap comes from the first text on the line that has a font.
  if (font && s_.line_gap == -1) s_.line_gap = font->Metrics().leading;
  const std::string_view text = Document_Text(d_, e);
  // Text without a font is placed with no width and never breaks the line.
  if (!font) {
    PlaceText(index, nullptr, 0);
    return Step::kGoOn;
  }
  // The style index is clamped to the last style. The plain-text wrapping preference makes every
  // style wrap.
  const bool wraps =
      c_.sheet.styles[std::min<std::size_t>(e.style, kStyleCount - 1)].wrap || c_.plain_wrap;
  if (!wraps || text.empty()) {
    PlaceText(index, font, font->Width(text));
    return Step::kGoOn;
  }
  // The room may be negative when the pen is already past the right limit.
  const int room = Layout_Clamp(std::int64_t{s_.right_limit} - x_);
  const std::size_t measured = MeasureUntil(*font, text, room);
  // The measured count is at least 1 here, because the text is not empty and the first chunk is at
  // least 16 bytes.
  const int width = c_.widths[measured - 1];
  if (measured == text.size() && width <= room) {
    PlaceText(index, font, width);
    return Step::kGoOn;
  }
  // A run that follows its own earlier piece may break after its first byte (`lowest` 0); a fresh
  // run may not (`lowest` 1).
  return BreakRun(index, *font, text, measured, room, piece ? 0 : 1);
}

// Fills widths[i] with the advance of bytes 0..i, chunk by chunk, stopping after the first chunk
// whose end passes `room`. Entries past the returned count are stale.
std::size_t LineBuilder::MeasureUntil(const Font& font, std::string_view text, int room) {
  const std::size_t n = text.size();
  if (c_.widths.size() < n) c_.widths.resize(n);
  // In a Jconv mode a Shift JIS lead byte is kept with the byte after it, so no chunk ends inside
  // a two-byte character; a lead byte in the last position counts alone.
  const bool pairs = Jconv_Mode() != 0;
  std::size_t measured = 0;
  // The first piece is about what fits, so a line measures little beyond itself;
  // later pieces double.
  const int average = std::max(font.Metrics().average_width, 1);
  // For example, a room of 400 with an average width of 8 gives a first chunk of 58 bytes, then
  // 116, 232 and so on; the chunk is clamped to 16..4096 bytes.
  std::size_t chunk = static_cast<std::size_t>(std::clamp(room / average + 8, 16, 4096));
  int base = 0;
  while (measured < n) {
    // Pieces end between characters, so their widths add up to the run's.
    std::size_t end = measured;
    const std::size_t target = std::min(n, measured + chunk);
    // `end` may pass `target` by one byte when a pair straddles it.
    while (end < target)
      end += pairs && Sjis_IsLeadByte(text[end]) && end + 1 < n ? 2 : 1;
    const std::span<int> out(c_.widths.data() + measured, end - measured);
    font.PrefixWidths(text.substr(measured, end - measured), out);
    // Each chunk is measured from zero, so the width through the previous chunks is added to every
    // entry.
    if (base != 0)
      for (int& w : out)
        w = Layout_Clamp(std::int64_t{w} + base);
    base = out.back();
    measured = end;
    if (base > room) break;
    chunk *= 2;
  }
  return measured;
}

// Picks where to cut a run that does not fit: widths[p] and allowed[p] describe a cut after byte
// p, leaving p + 1 bytes on this line.
Step LineBuilder::BreakRun(int index, const Font& font, std::string_view text, std::size_t measured,
                           int room, std::size_t lowest) {
  const std::size_t n = text.size();
  std::vector<int>& widths = c_.widths;
  // The rule judges a byte by the character after it, so one more character is
  // enough to judge every measured byte.
  std::vector<bool> allowed = Jconv_BreakAfter(text.substr(0, std::min(n, measured + 2)));
  // Never after the last byte, nor after the first one of a run (`lowest`).
  const std::size_t highest = std::min(measured, n - 1);
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t best = kNone;
  std::size_t leftmost = kNone;
  // Candidates run right to left from highest - 1 down to `lowest`; all are measured. `best` is
  // the rightmost allowed cut that fits. If none fits, `leftmost` ends as the leftmost allowed
  // cut, which is the narrowest overflowing piece.
  for (std::size_t p = highest; p-- > lowest;) {
    if (!allowed[p]) continue;
    leftmost = p;
    if (widths[p] <= room) {
      best = p;
      break;
    }
  }
  // Beyond the measured bytes the rest is measured directly and added to the measured width.
  auto width_through = [&](std::size_t p) {  // the advance of bytes 0..p
    if (p < measured) return widths[p];
    return Layout_Clamp(std::int64_t{widths[measured - 1]} +
                        font.Width(text.substr(measured, p + 1 - measured)));
  };
  // The width is taken before the split, which shortens the element to p + 1 bytes; the line then
  // ends after this piece and the remainder starts the next one.
  auto cut_after = [&](std::size_t p) {
    const int width = width_through(p);
    if (Document_SplitText(d_, index, static_cast<std::int32_t>(p + 1)) < 0) {
      // The element array is full: the run stays whole and overflows.
      PlaceText(index, &font, width_through(n - 1));
      return Step::kGoOn;
    }
    PlaceText(index, &font, width);
    return Step::kEndAfter;
  };
  if (best != kNone) return cut_after(best);
  // Nothing fits but the line already holds items: the whole run moves to the next line.
  if (items_ > 0) return Step::kEndBefore;
  // The run is alone on the line and has no allowed cut among the measured bytes, so the break
  // rule is run again over the whole text.
  if (leftmost == kNone && measured + 1 < n) {
    // The word runs past what was measured: look for its end in the rest.
    allowed = Jconv_BreakAfter(text);
    // The search starts at max(measured, lowest) and never tests the last byte, so the cut leaves
    // at least one byte for the next piece.
    for (std::size_t p = std::max(measured, lowest); p + 1 < n; ++p) {
      if (allowed[p]) {
        leftmost = p;
        break;
      }
    }
  }
  // With no allowed cut anywhere, the whole run is placed and runs past the right limit.
  if (leftmost == kNone) {
    PlaceText(index, &font, width_through(n - 1));
    return Step::kGoOn;
  }
  return cut_after(leftmost);
}

Step LineBuilder::Image(int index) {
  Element& e = At(index);
  // An image element without a record takes no room.
  const ImageRecord* image = Document_ImageOf(d_, e);
  if (!image) {
    Zero(e);
    return Step::kGoOn;
  }
  BoxSize box;
  if (image->SizeKnown()) {
    box = Layout_KnownImageBox(c_.sheet, e, *image, c_.printing ? c_.image_zoom : 100);
  } else {
    // While the size is unknown the box is the alternative text in the normal style plus four
    // borders on each side. For example, text 60 x 12 with a border of 2 gives 68 x 20, and a link
    // adds 4 more each way.
    const int border = c_.sheet.image_border;
    const TextExtent text = Layout_MeasureText(c_.FontFor(STYLE_NORMAL, 0), Document_Text(d_, e));
    std::int64_t w = std::int64_t{text.width} + 4 * border;
    std::int64_t h = std::int64_t{text.height} + 4 * border;
    // When printing, the zoom is applied before the link border, as in Layout_KnownImageBox.
    if (c_.printing) {
      w = w * c_.image_zoom / 100;
      h = h * c_.image_zoom / 100;
    }
    if (e.link_flags & (LINK_IS_LINK | LINK_CLIENT_MAP)) {
      w += 2 * border;
      h += 2 * border;
    }
    box = {Layout_Clamp(w), Layout_Clamp(h)};
  }
  // An image that does not fit moves to the next line unless it is the line's first item.
  if (items_ > 0 && !Fits(box.width)) return Step::kEndBefore;
  Element& placed = At(index);
  placed.left = x_;
  placed.top = s_.top;
  placed.right = Layout_Clamp(std::int64_t{x_} + box.width);
  placed.bottom = Layout_Clamp(std::int64_t{s_.top} + box.height);
  // The baseline is the bottom, so the image stands on the line like a character.
  placed.baseline = placed.bottom;
  x_ = placed.right;
  s_.bottom = std::max(s_.bottom, placed.bottom);
  align_ = true;
  ++items_;
  return Step::kGoOn;
}

Step LineBuilder::Control(int index) {
  Element& e = At(index);
  const FormControl* control = Document_ControlOf(d_, e);
  // A control with no record or no size takes no room.
  const std::optional<ControlSize> size = control ? control->Size() : std::nullopt;
  if (!size) {
    Zero(e);
    return Step::kGoOn;
  }
  const int resolution = c_.sheet.resolution;
  // The control's size is capped at 65536, then scaled by the sheet's resolution over 72. For
  // example, 100 at 96 gives 133.
  const int w = Layout_Clamp(Scale(std::clamp(size->width, 0, kMaxImageSide), resolution, 72));
  const int h = Layout_Clamp(Scale(std::clamp(size->height, 0, kMaxImageSide), resolution, 72));
  // Checkboxes and radio buttons get 4 pixels before them and 4 after; only the leading 4 count
  // when testing the fit.
  const bool tick = e.type == EL_CHECKBOX || e.type == EL_RADIO;
  if (items_ > 0 && !Fits(tick ? w + 4 : w)) return Step::kEndBefore;
  e.left = tick ? Layout_Clamp(std::int64_t{x_} + 4) : x_;
  e.top = s_.top;
  e.right = Layout_Clamp(std::int64_t{e.left} + w);
  e.bottom = Layout_Clamp(std::int64_t{s_.top} + h);
  e.baseline = e.bottom;
  // Buttons, list boxes and ticks are centred on the text; text fields, combo boxes and text areas
  // sit on its bottom.
  switch (e.type) {
    case EL_SUBMIT:
    case EL_RESET:
    case EL_LIST_BOX:
    case EL_MULTI_LIST:
    case EL_CHECKBOX:
    case EL_RADIO:
      e.valign = VALIGN_MIDDLE;
      break;
    default:
      e.valign = VALIGN_BOTTOM;
      break;
  }
  // Other controls are followed by the sheet's control gap.
  x_ = tick ? Layout_Clamp(std::int64_t{x_} + w + 8)
            : Layout_Clamp(std::int64_t{e.right} + c_.sheet.control_gap);
  s_.bottom = std::max(s_.bottom, e.bottom);
  align_ = true;
  ++items_;
  return Step::kGoOn;
}

Step LineBuilder::Marker(int index) {
  Element& e = At(index);
  const StyleSheet& sheet = c_.sheet;
  switch (e.type) {
    // A vertical space always starts its own line and asks for space times the line unit, less the
    // space already given. For example, space 2 with a unit of 12 and 12 given adds 12. When
    // enough was given, the line has no height.
    case EL_VSPACE: {
      if (items_ > 0) return Step::kEndBefore;
      const std::int64_t amount = std::int64_t{e.space} * sheet.line_unit - s_.space_given;
      if (amount > 0) {
        s_.space_below = Layout_Clamp(amount);
        s_.bottom = Layout_Clamp(std::int64_t{s_.top} + amount);
      }
      Zero(e);
      e.bottom = s_.bottom;
      return Step::kEndAfter;
    }
    // A rule always takes a line of its own, from the left margin to the right limit, rule_height
    // tall.
    case EL_RULE:
      if (items_ > 0) return Step::kEndBefore;
      s_.bottom = Layout_Clamp(std::int64_t{s_.top} + sheet.rule_height);
      e.left = s_.left_margin;
      e.top = s_.top;
      e.right = s_.right_limit;
      e.bottom = s_.bottom;
      e.baseline = s_.bottom;
      return Step::kEndAfter;
    // A break ends a line that has items. On an empty line a fill style ignores it; any other
    // style makes a blank line one line unit tall, counted as space below.
    case EL_BREAK:
      Zero(e);
      if (items_ > 0) return Step::kEndAfter;
      if (sheet.styles[std::min<std::size_t>(e.style, kStyleCount - 1)].fill) return Step::kGoOn;
      s_.bottom = Layout_Clamp(std::int64_t{s_.bottom} + sheet.line_unit);
      s_.space_below = std::max(s_.space_below, sheet.line_unit);
      e.bottom = s_.bottom;
      return Step::kEndAfter;
    // Indent changes end the line after them; the indent stays within 0..65536.
    case EL_LIST_BEGIN:
    case EL_INDENT:
      Zero(e);
      s_.indent = std::min(s_.indent + 1, 1 << 16);
      return Step::kEndAfter;
    case EL_LIST_END:
    case EL_OUTDENT:
    case EL_ITEM_END:
      Zero(e);
      s_.indent = std::max(s_.indent - 1, 0);
      return Step::kEndAfter;
    // For example, with x0 10, the pen at 25 and a step of 20, the pen moves to 30. A pen already
    // on a stop moves on to the next one.
    case EL_ITEM_BEGIN:
      // The next list stop; continuation lines of the item start under its text.
      if (sheet.indent_step > 0)
        x_ = Layout_Clamp(x0_ +
                          ((std::int64_t{x_} - x0_) / sheet.indent_step + 1) * sheet.indent_step);
      Zero(e);
      s_.indent = std::min(s_.indent + 1, 1 << 16);
      return Step::kGoOn;
    // The tab element spans the gap up to the next tab stop and counts as an item.
    case EL_TAB:
      Zero(e);
      if (c_.tab_width > 0)
        x_ = Layout_Clamp(x0_ + ((std::int64_t{x_} - x0_) / c_.tab_width + 1) * c_.tab_width);
      e.right = x_;
      ++items_;
      return Step::kGoOn;
    default:  // form begin and end, hidden fields, the end, images without a record
      Zero(e);
      return Step::kGoOn;
  }
}

// Whether an element is aligned as a box: an image with a record, or a visible control whose size
// is known. Text never is.
bool IsBox(const Document& document, const Element& e) {
  switch (e.type) {
    case EL_IMAGE:
    case EL_IMAGE_SUBMIT:
      return Document_ImageOf(document, e) != nullptr;
    case EL_TEXT:
      return false;
    default:
      if (!Element_IsFormControl(e.type) || e.type == EL_HIDDEN) return false;
      if (const FormControl* control = Document_ControlOf(document, e))
        return control->Size().has_value();
      return false;
  }
}

}  // namespace

// The preferences are read once per pass, here.
LineContext::LineContext(Document& d, const StyleSheet& s, FontSystem& f)
    : document(d), sheet(s), fonts(f) {
  const Preferences& prefs = Prefs();
  anchor_bits = prefs.anchor_underline ? FORMAT_UNDERLINE : 0;
  plain_wrap = prefs.plaintext_wrapping;
  tab_width = Style_TabWidth(sheet, fonts);
}

// One slot per style and low five format bits, e.g. style 2 and format 5 give slot 69. `made_` is
// kept apart from `cache_`, so a font that cannot be made is looked up only once.
const Font* LineContext::FontFor(int style, int format) {
  const std::size_t slot =
      static_cast<std::size_t>(std::clamp(style, 0, kStyleCount - 1)) * 32 + (format & 31);
  if (!made_[slot]) {
    cache_[slot] = Style_Font(sheet, style, format & 31, fonts);
    made_[slot] = true;
  }
  return cache_[slot];
}

const Font* LineContext::FontFor(const Element& e) {
  return FontFor(e.style, e.format | ((e.link_flags & LINK_IS_LINK) ? anchor_bits : 0));
}

// Each side is capped to 0..65536, then scaled to the resolution and zoom, and a link border is
// added on both sides. For example, 200 x 100 at 96 gives 266 x 133, and a zoom of 50 gives 133 x
// 66.
BoxSize Layout_KnownImageBox(const StyleSheet& sheet, const Element& e, const ImageRecord& image,
                             int image_zoom) {
  std::int64_t w = std::clamp(image.Width(), 0, kMaxImageSide);
  std::int64_t h = std::clamp(image.Height(), 0, kMaxImageSide);
  if (sheet.resolution != 72) {
    w = Scale(w, sheet.resolution, 72);
    h = Scale(h, sheet.resolution, 72);
  }
  if (image_zoom != 100) {
    w = w * image_zoom / 100;
    h = h * image_zoom / 100;
  }
  if (e.link_flags & (LINK_IS_LINK | LINK_CLIENT_MAP)) {
    w += 2 * std::int64_t{sheet.image_border};
    h += 2 * std::int64_t{sheet.image_border};
  }
  return {Layout_Clamp(w), Layout_Clamp(h)};
}

bool Layout_Line(LineContext& context, LayoutState& state, int x0) {
  return LineBuilder(context, state, x0).Run();
}

void Layout_AlignLine(LineContext& context, LayoutState& s) {
  Document& d = context.document;
  // Visits the line's elements from first to last, bounded by the element count.
  auto walk = [&](auto each) {
    std::size_t steps = 0;
    for (int i = s.first; i >= 0 && steps <= d.elements.size(); ++steps) {
      Element& e = d.elements[static_cast<std::size_t>(i)];
      each(e);
      if (i == s.last) break;
      i = e.next;
    }
  };
  // All text shares the line's baseline.
  std::int64_t text_top = kMaxCoordinate, text_bottom = -kMaxCoordinate;
  std::int64_t largest = 0;
  bool has_text = false;
  // Every text moves down onto the line's baseline, the largest one, so the shifts are never
  // negative; the band spanned by the moved text is recorded.
  walk([&](Element& e) {
    if (e.type == EL_TEXT) {
      const int shift = s.baseline - e.baseline;
      e.top += shift;
      e.bottom += shift;
      e.baseline += shift;
      text_top = std::min<std::int64_t>(text_top, e.top);
      text_bottom = std::max<std::int64_t>(text_bottom, e.bottom);
      has_text = true;
    } else if (IsBox(d, e)) {
      largest = std::max<std::int64_t>(largest, std::int64_t{e.bottom} - e.top);
    }
  });
  // A line without text uses a band from the line top as tall as its tallest box.
  if (!has_text) {
    text_top = s.top;
    text_bottom = std::int64_t{s.top} + largest;
  }
  // Images and controls by their alignment, against the band of the text.
  std::int64_t highest = kMaxCoordinate, lowest = -kMaxCoordinate;
  walk([&](Element& e) {
    if (e.type == EL_TEXT) {
      highest = std::min<std::int64_t>(highest, e.top);
      lowest = std::max<std::int64_t>(lowest, e.bottom);
      return;
    }
    if (!IsBox(d, e)) return;
    const std::int64_t height = std::int64_t{e.bottom} - e.top;
    // Controls other than submit images also reserve the control gap below them.
    const std::int64_t room = height + (Element_IsFormControl(e.type) && e.type != EL_IMAGE_SUBMIT
                                            ? context.sheet.control_gap
                                            : 0);
    std::int64_t top;
    switch (e.valign) {
      case VALIGN_TOP:
        top = text_top;
        break;
      case VALIGN_MIDDLE:
        // For example, a band of 20..32 and a room of 20 give a top of 16.
        top = (text_top + text_bottom - room) / 2;
        break;
      default:
        top = text_bottom - room;
        break;
    }
    e.top = Layout_Clamp(top);
    e.bottom = Layout_Clamp(top + height);
    e.baseline = e.bottom;
    highest = std::min<std::int64_t>(highest, e.top);
    lowest = std::max<std::int64_t>(lowest, top + room);
  });
  // The line holds neither text nor boxes; its bottom stays as Run left it.
  if (highest > lowest) return;  // nothing on the line has a size
  // When a box rose above the line top, everything moves down so the highest element sits on the
  // top.
  if (highest < s.top) {
    const std::int64_t shift = s.top - highest;
    walk([&](Element& e) {
      e.top = Layout_Clamp(e.top + shift);
      e.bottom = Layout_Clamp(e.bottom + shift);
      e.baseline = Layout_Clamp(e.baseline + shift);
    });
    highest += shift;
    lowest += shift;
  }
  // The bottom is the line top plus the space below plus the height of the content.
  s.bottom = Layout_Clamp(std::int64_t{s.top} + s.space_below + (lowest - highest));
}

}  // namespace kv
