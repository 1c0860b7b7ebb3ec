// The visited-link test; see document.h. A link counts as visited when its target
// was visited fewer than Anchor_Visitation_Horizon whole days ago, by the global
// history; a link to a place in the same document always does.
#include <string_view>

#include "access/url.h"
#include "core/preferences.h"
#include "document/document.h"
#include "document/history_hooks.h"

namespace kv {

namespace {

// Only this much of a target is looked up.
constexpr std::size_t kMaxVisitedTarget = 1023;
constexpr std::int64_t kSecondsPerDay = 86400;

}  // namespace

bool Document_IsVisited(const Document& document, const Element& element) {
  const int horizon = Prefs().anchor_visitation_horizon;
  if (horizon <= 0) return false;
  if (!(element.link_flags & LINK_IS_LINK)) return false;
  // A click on a map goes to a place the link does not name.
  if (element.link_flags & (LINK_SERVER_MAP | LINK_CLIENT_MAP)) return false;
  const std::string_view target = Document_Link(document, element).substr(0, kMaxVisitedTarget);
  if (target.starts_with('#')) return true;
  HistoryHooks& history = History_Hooks();
  // The history holds documents, which never have a fragment; the fragment
  // begins at the first '#', as everywhere else.
  const std::optional<std::int64_t> visit = history.LastVisit(Url_WithoutAnchor(target));
  if (!visit) return false;
  return (history.Now() - *visit) / kSecondsPerDay < horizon;
}

void Document_MarkVisited(Document& document) {
  for (Element& element : document.elements) {
    if ((element.link_flags & LINK_IS_LINK) && !(element.link_flags & LINK_VISITED) &&
        Document_IsVisited(document, element))
      element.link_flags |= LINK_VISITED;
  }
}

}  // namespace kv
