// The "telnet:", "rlogin:" and "tn3270:" schemes. The browser does not speak these
// protocols: it starts the program the preferences name for them, or tells the user
// where to connect.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct BrowserWindow;
struct LoadRequest;

// The load routine of the three schemes: kLoadHandled, or kLoadRefusedInline for an
// inline load.
int Url_TelnetLoad(BrowserWindow* window, LoadRequest* request);

// The argument vector for the telnet program preference: the preference is split
// into fields (a field in double quotes may hold spaces); in them the first "%s"
// becomes the host, the second the user and any later one nothing, and "%%" a '%'.
// A field that was only a "%s" with nothing to put there is left out. Each value
// stays inside its own argument. nullopt when the preference holds no program.
std::optional<std::vector<std::string>> Telnet_CommandLine(std::string_view format,
                                                           std::string_view host,
                                                           std::string_view user);

// Starts a program; true when it started. The default starts it detached through
// the platform's process starter; tests and the helper-program code may replace it.
using ProgramLauncher = std::function<bool(const std::vector<std::string>& argv)>;
void Telnet_SetLauncher(ProgramLauncher launcher);

}  // namespace kv
