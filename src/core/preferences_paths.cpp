// The paths the preferences lead to; see preferences_paths.h.
#include "core/preferences_paths.h"

#include "core/dbcs.h"
#include "core/file_url.h"
#include "core/home_page.h"
#include "core/str.h"
#include "platform/directories.h"

namespace kv {

namespace {

struct Directories {
  std::string user;
  std::string program;
};

Directories& Dirs() {
  static Directories dirs;
  return dirs;
}

}  // namespace

// Both directories are stored exactly as start-up passes them, and are empty until this runs. The
// user directory is joined to plain names with no separator added, so it must end with '/'.
void Preferences_SetDirectories(std::string user_directory, std::string program_directory) {
  Dirs() = Directories{std::move(user_directory), std::move(program_directory)};
}

const std::string& Preferences_UserDirectory() {
  return Dirs().user;
}

const std::string& Preferences_ProgramDirectory() {
  return Dirs().program;
}

std::string Preferences_TempDirectory(const Preferences& prefs) {
  std::string dir =
      prefs.temp_directory.empty() ? platform::SystemTempDirectory() : prefs.temp_directory;
  // The separator is added only when it is missing: /tmp becomes /tmp/, and /tmp/ is kept as it
  // is.
  if (!FileUrl_EndsWithSeparator(dir)) dir += '/';
  return dir;
}

std::string Preferences_NavigationFilePath(std::string_view configured) {
  // The loop steps one whole character at a time and tests only single-byte ones. So the second
  // byte of a double-byte character, which may equal '\' or '/', never makes a name count as a
  // path.
  for (std::size_t i = 0; i < configured.size(); i += Dbcs_CharLength(configured, i)) {
    char c = configured[i];
    if (Dbcs_CharLength(configured, i) == 1 && (c == ':' || c == '\\' || c == '/')) {
      return std::string(configured);
    }
  }
  // Without a per-user directory a plain name names no file (never one in the
  // current directory): the run keeps no navigation files.
  if (Dirs().user.empty()) return {};
  return Dirs().user + std::string(configured);
}

std::string Preferences_HotlistPath(const Preferences& prefs) {
  return Preferences_NavigationFilePath(prefs.hotlist_file);
}

std::string Preferences_GlobalHistoryPath(const Preferences& prefs) {
  return Preferences_NavigationFilePath(prefs.globhist_file);
}

std::string Preferences_HomePageUrl(const Preferences& prefs) {
  return HomePage_Url(prefs, Dirs().program);
}

std::string Preferences_BuiltinPageUrl() {
  return HomePage_BuiltinUrl(Dirs().program);
}

// This is false only when the URL is the built-in page itself, so a failing built-in page is never
// retried as its own fallback.
bool Preferences_HomePageHasFallback(std::string_view home_url) {
  return !Str_EqualNoCase(home_url, Preferences_BuiltinPageUrl());
}

}  // namespace kv
