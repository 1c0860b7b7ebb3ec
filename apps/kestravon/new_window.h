// `kestravon --new-window [URL | FILE]`, the command of the desktop entry: the page
// opens in a new window of the browser that runs already, through its automation
// interface, and this program ends at once. With no page named the new window
// shows the home page. When no browser runs, or the one that runs does not take
// the page, this program starts as the browser on that page, exactly as without
// the option. Plain `kestravon` never looks for a running browser: it starts a
// browser of its own (which serves a service name of its own).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv {

inline constexpr const char* kNewWindowOption = "--new-window";

// Whether the arguments (without the program name) ask for a new window.
bool NewWindow_Requested(std::span<const std::string> arguments);

// The arguments without the option: what the browser starts with when no running
// browser takes the page.
std::vector<std::string> NewWindow_BrowserArguments(std::span<const std::string> arguments);

// Hands the page to the running browser: the exit code when this program should end
// now (0: the window opened; 2: a usage error, said on standard error), nullopt when
// no browser took it and this program should start as the browser.
std::optional<int> NewWindow_Main(std::span<const std::string> arguments);

}  // namespace kv
