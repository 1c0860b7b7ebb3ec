// The paths the preferences lead to: the per-user and program directories (set at
// start-up), the temporary directory, the hotlist and global history files, and the
// home page and built-in page URLs. Directories end with '/'.
#pragma once

#include <string>
#include <string_view>

#include "core/preferences.h"

namespace kv {

void Preferences_SetDirectories(std::string user_directory, std::string program_directory);
// The directory of the preferences file, the hotlist and the global history.
const std::string& Preferences_UserDirectory();
// The directory of the default files, the help pages and the pictures.
const std::string& Preferences_ProgramDirectory();

// Temp_Directory when it is set, else the system's; always ending with '/'.
std::string Preferences_TempDirectory(const Preferences& prefs);

// A navigation file as configured: a name holding ':', '\' or '/' is a path and is
// used unchanged; a plain name lives in the per-user directory, and is empty (no
// file) when there is none.
std::string Preferences_NavigationFilePath(std::string_view configured);
std::string Preferences_HotlistPath(const Preferences& prefs);
std::string Preferences_GlobalHistoryPath(const Preferences& prefs);

std::string Preferences_HomePageUrl(const Preferences& prefs);
std::string Preferences_BuiltinPageUrl();
// Whoever loads the home page and sees the load fail at once falls back to the
// built-in page, unless that is the page that failed (URLs compared ignoring case).
bool Preferences_HomePageHasFallback(std::string_view home_url);

}  // namespace kv
