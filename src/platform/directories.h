// The directories the program works in, each returned with a trailing '/':
//   - the per-user directory, which holds the preferences file, the global history
//     and the hotlist: $KESTRAVON_HOME, else $XDG_CONFIG_HOME/kestravon, else
//     ~/.config/kestravon; created with mode 0700 when missing;
//   - the program directory, which holds the default files, the help pages and the
//     pictures: $KESTRAVON_DATA_DIR, else the one beside the running program
//     (install_layout.h: share/kestravon of its installation, or the source tree's
//     data/ for a build-tree program);
//   - the system's directory for temporary files: $TMPDIR, else /tmp.
// And the one system setting the preferences need: the user's unit of length.
#pragma once

#include <optional>
#include <string>

namespace kv::platform {

// The per-user directory, made (mode 0700) when missing; nullopt when none can be
// found, made or written to.
std::optional<std::string> UserDirectory();
// Where the per-user directory is looked for (empty when there is no home at all),
// for a message that says which one could not be used.
std::string UserDirectoryPath();
// Whether the user's locale is Japanese (LC_ALL, else LC_MESSAGES, else LANG
// beginning with "ja"): the language a first run starts in.
bool LocaleIsJapanese();
std::string ProgramDirectory();
std::string SystemTempDirectory();

// True when the user's locale measures in inches (LC_MEASUREMENT), false for metric.
// Reads the locale settings without changing the program's own locale.
bool MeasurementIsUS();

}  // namespace kv::platform
