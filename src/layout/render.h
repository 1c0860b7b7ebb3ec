// Drawing a laid-out document on a Painter: text runs in their style's font and
// the link colours, images (stretched into their boxes) or, while a picture is
// missing, failed or of another size, a placeholder frame with the alternative
// text, etched rules, sunken frames around text controls, pictures of form
// controls drawn from their state when printing, and the selection highlight.
//
// A repaint finds its lines by binary search on the line records and walks only
// those lines.
#pragma once

#include "document/document.h"
#include "document/view_hooks.h"
#include "layout/painter.h"

namespace kv {

class FontSystem;

struct RenderOptions {
  Rect area;               // what to draw, in device coordinates
  ScrollPosition scroll;   // the document point drawn at the device's 0,0
  bool print = false;      // form controls are drawn as pictures of their state
  bool printer = false;    // the device is a printer: no screen-only decorations, and
                           // pictures are stretched to their boxes whatever their size
  int first = -1;          // the elements to draw, in chain order; -1 and -1: the
  int last = -1;           // elements on the lines that meet the area
  bool opaque = false;     // text is drawn on the background colour
  bool background = true;  // the area is filled with the background colour first
};

// The colours of drawing.
Color Render_BackgroundColor();  // light grey with Grey Background, else white
inline constexpr Color kWindowText{0, 0, 0};
inline constexpr Color kHighlight{0, 0, 128};
inline constexpr Color kHighlightText{255, 255, 255};

// Draws the document (nothing before its first complete line); on a screen the
// selection is drawn over it.
void Render_Draw(const Document& document, Painter& painter, FontSystem& fonts,
                 const RenderOptions& options);
// The font an element's text is drawn in (its style, its format, the link
// underline), so that what measures a run for the pointer agrees with drawing;
// null when the device has none.
const Font* Render_ElementFont(const Document& document, const Element& element, FontSystem& fonts);

// Draws the selected part of the text (Document::selection_start to
// selection_end) highlighted.
void Render_Selection(const Document& document, Painter& painter, FontSystem& fonts,
                      const RenderOptions& options);

}  // namespace kv
