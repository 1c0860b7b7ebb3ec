// What lies under the pointer in a laid-out document (document coordinates):
// the link to follow or show, the picture under a click, and the text position a
// selection ends at. Every test starts from the line at the point, found by binary
// search on the line records, so its cost does not grow with the document.
#pragma once

#include <optional>
#include <vector>

#include "document/document.h"

namespace kv {

class FontSystem;
class ImageRecord;

struct ViewPoint {
  int x = 0;
  int y = 0;
};

// Whether the element is something a click follows: a link, or a picture with a
// server-side or client-side map.
bool View_IsLinkElement(const Element& element);

// The first element in chain order, on the line at the point, that is a link
// (View_IsLinkElement) and holds the point; -1 when there is none.
int View_LinkAt(const Document& document, ViewPoint point);
// The picture (EL_IMAGE or EL_IMAGE_SUBMIT) that holds the point, or -1.
int View_ImageAt(const Document& document, ViewPoint point);

// The point measured from the picture's top-left corner inside its border, never
// below 0 (a click on the border counts as the picture's edge).
ViewPoint View_PointInImage(const Document& document, const Element& image, ViewPoint point);

// Where a selection that starts or ends at the point begins or ends. The start hit
// includes the character under the point, the end hit the characters left of it.
// With `double_byte`, an offset never splits a Shift-JIS character. nullopt when
// the laid-out part of the document has no text at all (a page of pictures and
// rules selects nothing).
enum class HitEnd { kStart, kEnd };
std::optional<TextPosition> View_TextHit(const Document& document, FontSystem& fonts,
                                         ViewPoint point, HitEnd end, bool double_byte);

// The boxes of the pictures that show `image` on the lines meeting document
// rows top .. bottom (the visible area): what must be drawn again as its rows
// arrive.
std::vector<Rect> View_ImageBoxes(const Document& document, const ImageRecord& image, int top,
                                  int bottom);

// Whether position `a` comes before `b` in the document (chain order, then
// offset); both must name laid-out elements.
bool View_Before(const Document& document, TextPosition a, TextPosition b);

}  // namespace kv
