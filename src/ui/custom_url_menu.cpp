// The custom URL menu; see custom_url_menu.h.
#include "ui/custom_url_menu.h"

#include <algorithm>

#include "ui/command_table.h"

namespace kv {

namespace {

// An entry with a title but no URL is also a separator, so the menu never offers an item that
// loads nothing.
bool IsSeparator(const CustomUrlEntry& entry) {
  return entry.title == "-" || entry.url.empty();
}

std::size_t EntryCount(const Preferences& prefs) {
  if (!prefs.custom_url_menu_enabled) return 0;
  return std::min<std::size_t>(prefs.custom_url_menu.size(), kCustomUrlMax);
}

}  // namespace

std::vector<CustomUrlItem> CustomUrlMenu_Items(const Preferences& prefs) {
  std::vector<CustomUrlItem> items;
  const std::size_t count = EntryCount(prefs);
  for (std::size_t i = 0; i < count; ++i) {
    const CustomUrlEntry& entry = prefs.custom_url_menu[i];
    if (IsSeparator(entry)) {
      // The separator still uses up index i, so later items keep the id kCustomUrlFirst plus their
      // entry index.
      items.push_back({});
      continue;
    }
    items.push_back({kCustomUrlFirst + static_cast<int>(i), entry.title, entry.url});
  }
  return items;
}

std::optional<std::string> CustomUrlMenu_UrlOf(const Preferences& prefs, int id) {
  // Lower ids are rejected before the subtraction, so the index is never negative; e.g. id
  // kCustomUrlFirst + 2 gives index 2, which is valid only when three or more entries are in use.
  if (id < kCustomUrlFirst) return std::nullopt;
  const auto index = static_cast<std::size_t>(id - kCustomUrlFirst);
  if (index >= EntryCount(prefs)) return std::nullopt;
  const CustomUrlEntry& entry = prefs.custom_url_menu[index];
  if (IsSeparator(entry)) return std::nullopt;
  return entry.url;
}

}  // namespace kv
