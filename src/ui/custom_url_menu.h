// The custom URL menu of the preferences ([Custom_URL_Menu]): one popup of
// addresses the user configured. Item i has id kCustomUrlFirst + i, so the ids
// in use are exactly as many as the entries; an id past the last entry, or one
// of a separator, names no address.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/preferences.h"

namespace kv {

struct CustomUrlItem {
  int id = 0;         // 0: a separator
  std::string title;  // engine bytes
  std::string url;
};

// The popup's items in order (at most kCustomUrlMax); empty when the menu is off.
std::vector<CustomUrlItem> CustomUrlMenu_Items(const Preferences& prefs);
// The address an id names, or nothing (not a custom URL id, past the entries, a
// separator, or the menu off).
std::optional<std::string> CustomUrlMenu_UrlOf(const Preferences& prefs, int id);

}  // namespace kv
