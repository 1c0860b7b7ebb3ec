// The scrolling arithmetic of the document view: how far a line and a page go
// for a client area, and where a scroll request lands, clamped to 0 .. limit.
// The codes are those the frame's keys and the scroll bars send.
#pragma once

namespace kv {

enum class ScrollCode {
  kLineUp = 0,
  kLineDown = 1,
  kPageUp = 2,
  kPageDown = 3,
  kTop = 6,
  kBottom = 7,
};

// A line is an eighth of the client extent (height or width), a page the extent
// less one line, so that a line of the old page stays in sight.
inline int View_LineStep(int client_extent) {
  return (client_extent + 1) / 8;
}
inline int View_PageStep(int client_extent) {
  return (client_extent + 1) - View_LineStep(client_extent);
}

// The new position for `code` from `position`, within 0 .. `limit`.
int View_ScrollTarget(ScrollCode code, int position, int limit, int client_extent);

// `value` within 0 .. limit (a negative limit counts as 0).
int View_ClampScroll(int value, int limit);

}  // namespace kv
