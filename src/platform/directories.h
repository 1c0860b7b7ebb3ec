// The directories the program works in, each returned with a trailing '/':
//   - the per-user directory, which holds the preferences file, the global history
//     and the hotlist: $KESTRAVON_HOME, else $XDG_CONFIG_HOME/kestravon, else
//     ~/.config/kestravon; created with mode 0700 when missing;
//   - the program directory, which holds the default files, the help pages and the
//     pictures: $KESTRAVON_DATA_DIR, else the data directory the program was built
//     for (the source tree's data/ for a build-tree program);
//   - the system's directory for temporary files: $TMPDIR, else /tmp.
// And the one system setting the preferences need: the user's unit of length.
#pragma once

#include <optional>
#include <string>

namespace kv::platform {

// nullopt when no per-user directory can be found or made.
std::optional<std::string> UserDirectory();
std::string ProgramDirectory();
std::string SystemTempDirectory();

// True when the user's locale measures in inches (LC_MEASUREMENT), false for metric.
// Reads the locale settings without changing the program's own locale.
bool MeasurementIsUS();

}  // namespace kv::platform
