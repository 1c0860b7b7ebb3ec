// The scrolling arithmetic; see view_scroll.h.
#include "layout/view_scroll.h"

#include <algorithm>

namespace kv {

int View_ClampScroll(int value, int limit) {
  return std::clamp(value, 0, std::max(limit, 0));
}

int View_ScrollTarget(ScrollCode code, int position, int limit, int client) {
  // Sums in 64 bits: a position near the largest limit plus a page must not wrap.
  long long target = position;
  switch (code) {
    case ScrollCode::kLineUp:
      target -= View_LineStep(client);
      break;
    case ScrollCode::kLineDown:
      target += View_LineStep(client);
      break;
    case ScrollCode::kPageUp:
      target -= View_PageStep(client);
      break;
    case ScrollCode::kPageDown:
      target += View_PageStep(client);
      break;
    case ScrollCode::kTop:
      target = 0;
      break;
    case ScrollCode::kBottom:
      target = limit;
      break;
  }
  return View_ClampScroll(static_cast<int>(std::clamp<long long>(target, 0, std::max(limit, 0))),
                          limit);
}

}  // namespace kv
