// The selection of a document as the pointer makes it: a drag starts once the
// pointer has moved far enough from the press point, the selection is then empty
// at the press point (its anchor), and each move sets its other end with the hit
// tests of view_hit.h, the two ends kept in document order. Also Select All and
// clearing.
#pragma once

#include "document/document.h"
#include "layout/view_hit.h"

namespace kv {

class FontSystem;

// A press becomes a drag when the pointer is this far from the press point
// (squared distance in pixels): 5 pixels each way is a drag, 3 and 4 a click.
inline constexpr int kDragStartDistanceSquared = 26;
bool View_DragStarts(ViewPoint press, ViewPoint now);

// The selection becomes empty at the point; false (and no selection) when the
// document has no text there to select.
bool View_BeginSelection(Document& document, FontSystem& fonts, ViewPoint point, bool double_byte);
// Moves the selection's free end to `point`; `press` is where the drag began.
// False when nothing changed.
bool View_ExtendSelection(Document& document, FontSystem& fonts, ViewPoint point, ViewPoint press,
                          bool double_byte);

void View_ClearSelection(Document& document);
// From the first element to the last one of the chain (its whole text when it is
// text).
void View_SelectAll(Document& document);
// Whether some text (or some element) is selected.
bool View_HasSelection(const Document& document);

}  // namespace kv
