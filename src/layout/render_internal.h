// Inside drawing: what the element painters share (render.h is the public face).
#pragma once

#include <string_view>
#include <vector>

#include "layout/render.h"
#include "layout/style_sheet.h"

namespace kv {

struct RenderContext {
  const Document& document;
  Painter& painter;
  FontSystem& fonts;
  const RenderOptions& options;
  const StyleSheet& sheet;

  // An element's rectangle on the device.
  Rect OnDevice(const Element& e) const {
    return {e.left - options.scroll.x, e.top - options.scroll.y, e.right - options.scroll.x,
            e.bottom - options.scroll.y};
  }
};

// `text` cut into lines no wider than `width` after spaces (a word wider than the
// line stands alone on its line).
std::vector<std::string_view> Render_WrapText(const Font& font, std::string_view text, int width);
// The lines drawn from the top of `box`, clipped to it.
void Render_TextInBox(Painter& painter, const Font& font, const Rect& box, std::string_view text,
                      Color color, bool wrap);

void Render_Image(const RenderContext& c, const Element& e);
// The picture of a form control from its state (printing).
void Render_ControlPicture(const RenderContext& c, const Element& e);

}  // namespace kv
