// Pictures of form controls drawn from their state, for printing, where the
// controls themselves are not on the page.
#include <algorithm>

#include "document/form_hooks.h"
#include "document/jconv.h"
#include "document/sjis.h"
#include "layout/render_internal.h"
#include "layout/text_measurer.h"

namespace kv {

namespace {

// Control pictures are drawn in black only; white is used just for the text of a chosen list row,
// which sits on a black bar.
constexpr Color kBlack{0, 0, 0};
constexpr Color kWhite{255, 255, 255};

// One '*' per character of `text`.
std::string Stars(std::string_view text) {
  // When Jconv_Mode is nonzero, a lead byte and the byte after it count as one character, so 5
  // bytes holding one double-byte pair give 4 stars; a lead byte in the last position counts
  // alone.
  const bool pairs = Jconv_Mode() != 0;
  std::string stars;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (pairs && Sjis_IsLeadByte(text[i]) && i + 1 < text.size()) ++i;
    stars += '*';
  }
  return stars;
}

// Text inset from the left by an eighth of the height, on one line centred
// vertically, or wrapped from the top.
void FieldText(Painter& p, const Font& font, const Rect& r, std::string_view text, bool wrap) {
  // For a box 24 high the inset is 3. The text box ends one short of the right edge, which keeps
  // text off the frame.
  const int inset = (r.bottom - r.top) / 8;
  Rect box{r.left + inset, r.top, r.right - 1, r.bottom};
  if (!wrap) {
    // Single-line text is centred: a box 24 high with a font 16 high starts the text 4 below the
    // top, and a font taller than the box would give a negative offset, which the max clamps to
    // the top.
    const int top = r.top + ((r.bottom - r.top) - font.Metrics().height) / 2;
    box.top = std::max(r.top, top);
  }
  Render_TextInBox(p, font, box, text, kBlack, wrap);
}

void Centred(Painter& p, const Font& font, const Rect& r, std::string_view text) {
  // The y passed to Text is the centred top plus the ascent, so Text is given a baseline, as in
  // ListRows. Text wider than the box gets a negative offset and spills on both sides, which the
  // clip to r cuts off.
  const int width = font.Width(text);
  const FontMetrics& m = font.Metrics();
  p.SetClip(r);
  p.Text(font, r.left + ((r.right - r.left) - width) / 2,
         r.top + ((r.bottom - r.top) - m.height) / 2 + m.ascent, text, kBlack);
  p.ClearClip();
}

void ListRows(Painter& p, const Font& font, const Rect& r, const ControlState& state) {
  p.FrameRect(r, 1, kBlack);
  // Zero visible rows is taken as one, and the row height is at least 1, so the division never
  // sees zero. A box 60 high showing 4 rows gives rows 15 high.
  const int rows = std::max(state.visible_rows, 1);
  const int row_height = std::max((r.bottom - r.top) / rows, 1);
  const FontMetrics& m = font.Metrics();
  p.SetClip(r);
  for (int k = 0; k < rows; ++k) {
    // A negative top row counts as 0, and the loop stops at the end of the rows even when fewer
    // rows than visible_rows remain.
    const std::size_t row = static_cast<std::size_t>(std::max(state.top_row, 0) + k);
    if (row >= state.rows.size()) break;
    const Rect line{r.left + 1, r.top + k * row_height, r.right - 1, r.top + (k + 1) * row_height};
    // The selected flags may be shorter than the rows; a row with no flag is drawn unchosen.
    const bool chosen = row < state.selected.size() && state.selected[row];
    if (chosen) p.FillRect(line, kBlack);
    // Each row's text sits at the bottom of its row.
    p.Text(font, line.left + 1, line.bottom - m.descent, state.rows[row], chosen ? kWhite : kBlack);
  }
  p.ClearClip();
}

}  // namespace

void Render_ControlPicture(const RenderContext& c, const Element& e) {
  const FormControl* control = Document_ControlOf(c.document, e);
  const std::optional<ControlState> state = control ? control->State() : std::nullopt;
  if (!state) return;  // a control that has no window is not drawn
  // Every control picture uses the sheet's style-0 base font with no format, and without a font
  // nothing is drawn, not even the frame.
  const Font* font = Style_Font(c.sheet, 0, 0, c.fonts);
  if (!font) return;
  Painter& p = c.painter;
  const Rect r = c.OnDevice(e);
  const int h = r.bottom - r.top;
  switch (e.type) {
    case EL_TEXT_FIELD:
    case EL_PASSWORD: {
      p.FrameRect(r, 1, kBlack);
      const std::string shown = e.type == EL_PASSWORD ? Stars(state->text) : state->text;
      // Whether the field's text wraps depends on the control's multi_line state and not on the
      // element type.
      FieldText(p, *font, r, shown, state->multi_line);
      return;
    }
    case EL_TEXT_AREA:
      p.FrameRect(r, 1, kBlack);
      FieldText(p, *font, r, state->text, true);
      return;
    case EL_CHECKBOX: {
      // The square's side is the control's height, so a control wider than tall leaves the rest of
      // its width empty.
      const Rect square{r.left, r.top, r.left + h, r.bottom};
      p.FrameRect(square, 1, kBlack);
      if (state->checked) {
        p.Line(square.left, square.top, square.right - 1, square.bottom - 1, kBlack);
        p.Line(square.left, square.bottom - 1, square.right - 1, square.top, kBlack);
      }
      return;
    }
    case EL_RADIO: {
      const Rect circle{r.left, r.top, r.left + h, r.bottom};
      p.Ellipse(circle, kBlack, false);
      if (state->checked) {
        // For h of 20 the inset is 4, so the filled dot is 12 across inside the 20-wide circle.
        const int inset = h / 5;
        p.Ellipse(
            {circle.left + inset, circle.top + inset, circle.right - inset, circle.bottom - inset},
            kBlack, true);
      }
      return;
    }
    case EL_SUBMIT:
    case EL_RESET:
      // The corner radius is a third of the height, 8 for a button 24 high.
      p.RoundedRect(r, h / 3, kBlack);
      Centred(p, *font, r, state->text);
      return;
    case EL_COMBO:
      p.FrameRect(r, 1, kBlack);
      // The second frame encloses the text part and leaves a square of side h at the right as the
      // button; the max keeps the right edge from crossing the left when the control is narrower
      // than it is high.
      p.FrameRect({r.left, r.top, std::max(r.left, r.right - h), r.bottom}, 1, kBlack);
      FieldText(p, *font, {r.left, r.top, std::max(r.left, r.right - h), r.bottom}, state->text,
                false);
      return;
    case EL_LIST_BOX:
    case EL_MULTI_LIST:
      ListRows(p, *font, r, *state);
      return;
    // Other element types draw no picture.
    default:
      return;
  }
}

}  // namespace kv
