// The browser's own double-dash options, decided before anything starts: --help
// and --version print and end, and an unknown double-dash option is a usage error.
// Single-dash options keep the classic rules of the command line (-local, -grab,
// -nosplash, -ddeproxy as prefixes, others ignored), which leaves Qt's own
// (-platform, -style, ...) to Qt.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kv {

inline constexpr std::string_view kBrowserVersion = KV_VERSION;

// The double-dash options the program knows; another part adds its own here.
inline constexpr std::string_view kBrowserOptions[] = {
    "--dump",   "--help", "--version",      "--screenshot", "--width",
    "--height", "--full", "--first-screen", "--new-window"};

// The help text for standard output.
std::string_view BrowserOptions_Help();

// Handles --help, --version and usage errors: the exit code when the program should
// end now (after writing to `out` or `err`), nothing when it should go on.
std::optional<int> BrowserOptions_Handle(std::span<const std::string> arguments, std::FILE* out,
                                         std::FILE* err);

}  // namespace kv
