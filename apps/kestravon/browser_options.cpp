// The browser's double-dash options; see browser_options.h.
#include "browser_options.h"

#include <algorithm>
#include <cstdio>

namespace kv {

namespace {

// Written unchanged for --help and returned by BrowserOptions_Help; every double-dash option it
// names is also in kBrowserOptions, so none of them is refused as unknown.
constexpr std::string_view kHelp =
    "usage: kestravon [OPTION]... [URL | FILE]\n"
    "A web browser for English and Japanese pages.\n"
    "\n"
    "  URL, FILE      the page to open first (default: the Home Page setting); a file\n"
    "                 name ending in .url opens the address the shortcut holds\n"
    "  --dump         load the page without a window and print its text (UTF-8) on\n"
    "                 standard output; exit 0 when a document was printed, 1 when the\n"
    "                 load gave none (the messages are on standard error), 2 when the\n"
    "                 program could not start\n"
    "  --screenshot OUT.png [--width PX] [--height PX] [--full] [--first-screen]\n"
    "                 load the page without a window and draw it into a PNG: one\n"
    "                 screen 800 by 600 pixels unless given, the whole page with\n"
    "                 --full, or as soon as the first screen is laid out with\n"
    "                 --first-screen; exit codes as for --dump\n"
    "  --new-window   open the page (the home page when none is named) in a new\n"
    "                 window of the browser that runs already, and end at once; start\n"
    "                 the browser when none runs (the desktop's menu and xdg-open\n"
    "                 start it so)\n"
    "  --help         this text\n"
    "  --version      the program's version\n"
    "  -nosplash      no start-up picture\n"
    "  -local, -grab, -ddeproxy   accepted, with no lasting effect\n"
    "\n"
    "Settings: kestravo.ini in $KESTRAVON_HOME, else $XDG_CONFIG_HOME/kestravon, else\n"
    "~/.config/kestravon.\n";

// Writes the bytes exactly as given, so a string_view with no terminating NUL is fine; the result
// of fwrite is not checked.
void Put(std::FILE* to, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), to);
}

}  // namespace

std::string_view BrowserOptions_Help() {
  return kHelp;
}

std::optional<int> BrowserOptions_Handle(std::span<const std::string> arguments, std::FILE* out,
                                         std::FILE* err) {
  // Only whole arguments match, so a word like "--help=x" or "--helpful" does not count as --help.
  auto has = [&](std::string_view option) {
    return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
  };
  // All arguments are checked before --help or --version is acted on, so "kestravon --help
  // --bogus" exits 2 rather than printing help. Single-dash words such as -nosplash or Qt's
  // -platform pass through untouched.
  for (const std::string& a : arguments) {
    if (!a.starts_with("--")) continue;
    if (std::find(std::begin(kBrowserOptions), std::end(kBrowserOptions), a) !=
        std::end(kBrowserOptions)) {
      continue;
    }
    Put(err, "kestravon: unknown option '" + a + "'\nTry 'kestravon --help' for the options.\n");
    return 2;
  }
  // When both are given, --help wins over --version.
  if (has("--help")) {
    Put(out, kHelp);
    return 0;
  }
  if (has("--version")) {
    Put(out, "kestravon " + std::string(kBrowserVersion) + "\n");
    return 0;
  }
  // Nothing was written: the caller goes on to choose a mode.
  return std::nullopt;
}

}  // namespace kv
