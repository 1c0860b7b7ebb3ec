// Inside layout: the context of one pass and the procedures that lay out and
// align one line (layout.h is the public face).
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "document/document.h"
#include "layout/style_sheet.h"

namespace kv {

class ImageRecord;

// Positions never leave this range: tens of thousands of tall images saturate
// instead of wrapping round.
inline constexpr std::int64_t kMaxCoordinate = std::int64_t{1} << 30;
inline std::int32_t Layout_Clamp(std::int64_t value) {
  return static_cast<std::int32_t>(value < -kMaxCoordinate  ? -kMaxCoordinate
                                   : value > kMaxCoordinate ? kMaxCoordinate
                                                            : value);
}

struct LineContext {
  LineContext(Document& document, const StyleSheet& sheet, FontSystem& fonts);

  Document& document;
  const StyleSheet& sheet;
  FontSystem& fonts;
  int end_mark = -1;      // the element the pass stops before (-1: none)
  bool printing = false;  // images are scaled by image_zoom
  int image_zoom = 100;   // percent
  int tab_width = 20;
  std::uint8_t anchor_bits = 0;  // format bits every link element gets
  bool plain_wrap = false;       // PlainText_Wrapping: every style wraps
  std::vector<int> widths;       // prefix widths of the run being measured

  // The font of a text element: its style and format, with the anchor bits for
  // links; null when it cannot be made.
  const Font* FontFor(const Element& element);
  const Font* FontFor(int style, int format);

 private:
  std::array<const Font*, kStyleCount * 32> cache_{};
  std::array<bool, kStyleCount * 32> made_{};
};

// Lays out the line that begins at state.first with the pen at x0; sets the last
// element, the bottom, the baseline and the space below. True when the line needs
// vertical alignment.
bool Layout_Line(LineContext& context, LayoutState& state, int x0);
void Layout_AlignLine(LineContext& context, LayoutState& state);

struct BoxSize {
  int width = 0;
  int height = 0;
};
// The box layout gives an image element whose picture's size is known: that size
// scaled to the sheet's resolution and the zoom, with room for a link border.
BoxSize Layout_KnownImageBox(const StyleSheet& sheet, const Element& element,
                             const ImageRecord& image, int image_zoom);

}  // namespace kv
