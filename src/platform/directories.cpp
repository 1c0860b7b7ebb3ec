// The program's directories and the unit of length; see directories.h.
#include "platform/directories.h"

#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/install_layout.h"

namespace kv::platform {

namespace {

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir.push_back('/');
  return dir;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string HomeDirectory() {
  std::string home = Environment("HOME");
  if (!home.empty()) return home;
  // A service started without HOME still has an entry in the password database.
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return {};
}

}  // namespace

std::string UserDirectoryPath() {
  std::string dir = Environment("KESTRAVON_HOME");
  if (dir.empty()) {
    std::string config = Environment("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative path: it would depend on the current directory.
    if (config.empty() || config.front() != '/') {
      std::string home = HomeDirectory();
      if (home.empty()) return {};
      config = WithSlash(home) + ".config";
    }
    dir = WithSlash(config) + "kestravon";
  }
  return WithSlash(dir);
}

std::optional<std::string> UserDirectory() {
  std::string dir = UserDirectoryPath();
  if (dir.empty() || !MakeDirectories(dir, 0700)) return std::nullopt;
  // A directory the program cannot write to keeps nothing: the same as none.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return std::nullopt;
  return dir;
}

bool LocaleIsJapanese() {
  // The variables in the order the C library gives them weight for messages.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string value = Environment(name);
    if (!value.empty()) return value.starts_with("ja");
  }
  return false;
}

std::string ProgramDirectory() {
  std::string dir = Environment("KESTRAVON_DATA_DIR");
  if (!dir.empty()) return WithSlash(dir);
  // Messages and file: URLs name the directory itself, not the build tree's link
  // to it or a path with "..".
  dir = DataDirectoryFor(OwnProgramDirectory());
  std::error_code error;
  std::filesystem::path real = std::filesystem::weakly_canonical(dir, error);
  return WithSlash(error ? dir : real.string());
}

std::string SystemTempDirectory() {
  std::string dir = Environment("TMPDIR");
  if (dir.empty() || dir.front() != '/') dir = "/tmp";
  return WithSlash(dir);
}

bool MeasurementIsUS() {
  locale_t user = ::newlocale(LC_MEASUREMENT_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return false;
  // glibc answers 1 for metric and 2 for U.S. units in the first byte.
  const char* answer = ::nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, user);
  bool us = answer != nullptr && answer[0] == 2;
  ::freelocale(user);
  return us;
}

}  // namespace kv::platform
