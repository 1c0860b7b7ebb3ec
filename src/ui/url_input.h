// What the URL field does with the text typed into it. The text is taken only
// when the user changed it; trailing spaces go (leading ones stay, as typed);
// Japanese characters of a network address are converted to the code servers
// expect, as the home page's are. Enter loads it into the window (recorded),
// Shift+Enter opens it in a new window and Ctrl+Enter saves it to disk; the
// document shown is the referring page in all three.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/preferences.h"

namespace kv {

struct BrowserWindow;

inline constexpr std::size_t kUrlFieldMax = 1024;

enum class UrlEnter { kLoad, kNewWindow, kDownload };

// The address to load from the typed text (engine bytes), or nothing when only
// spaces were typed.
std::optional<std::string> UrlInput_Clean(std::string_view typed, const Preferences& prefs);

// Opens a new window loading a URL with a referring page (the frame's side).
using UrlNewWindow =
    std::function<void(const std::string& url, const std::optional<std::string>& referer)>;

// Carries out Enter in the URL field of `window`; false when there was nothing
// to load.
bool UrlInput_Submit(BrowserWindow* window, std::string_view typed, UrlEnter how,
                     const UrlNewWindow& new_window);

}  // namespace kv
