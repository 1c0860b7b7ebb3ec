// Layout: every element of a document gets a rectangle and a baseline, and the
// document becomes a list of line records.
//
// Lines are made one at a time from a given element with the fonts of the
// document's style sheet on the view's device. Text that does not fit is cut where
// the Japanese line-break rule allows (the text element is split in two, for good;
// the pieces read as the run they came from). Images take their known size, or the
// size of their alternative text while it is unknown; form controls the size of
// their windows. Margins, indents, list stops, tab stops and the vertical spacing
// come from the sheet.
//
// Layout is incremental: while a document arrives, a pass lays out only the lines
// after the last complete one, and the last line of a pass stays provisional (it is
// undone and made again by the next pass, since more of it may arrive). A change
// of the client width, or someone moving the last complete line back (an image
// that arrived with another size), lays out from the top; a change of height only
// moves the scroll limits.
#pragma once

#include <string_view>

#include "document/document.h"
#include "layout/layout_view.h"

namespace kv {

class Font;

// Lays out what is new in `document` for `view`, then recomputes the scroll limits
// and asks the view to repaint from the first line that changed.
void Layout_Continue(Document& document, LayoutView& view);
// The same for the view of a window record; nothing when it has none.
void Layout_Continue(BrowserWindow* window, Document& document);
// Lays the document out again from the top.
void Layout_All(Document& document, LayoutView& view);

// After images arrived: true when some image whose size is now known has a box of
// another size (its border not counted); the last complete line then moves back to
// the line before the one holding the first such image, so the next pass lays the
// document out again.
bool Layout_ImagesChanged(Document& document);

// Lays a document out for printing on `page` (device pixels) with the printer's
// fonts: everything, with no provisional line; images scaled by `image_zoom`
// percent. The document's sheet should be the printer copy (Style_PrinterSheet).
void Layout_Print(Document& document, const Rect& page, FontSystem& printer_fonts, int image_zoom);

// The scroll limits and the vertical scroll unit of the document in the view; the
// view's scroll position is clamped to them and the document's top element follows.
void Layout_ScrollLimits(Document& document, LayoutView& view);

// The line at document height y: the first whose bottom is below y (the last line
// when y is below them all); -1 when there are no lines.
int Layout_LineAt(const Document& document, int y);
// The element at the top of a view scrolled to y: the first element of the line
// there, 0 at the top.
int Layout_TopElement(const Document& document, int scroll_y);

struct TextExtent {
  int width = 0;
  int height = 0;
};
// The extent of a run in a font: its width and the font's height; 0 x 0 for no
// bytes or no font.
TextExtent Layout_MeasureText(const Font* font, std::string_view bytes);

}  // namespace kv
