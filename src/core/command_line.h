// The browser's command line: the options "-local", "-grab", "-nosplash" and
// "-ddeproxy" (each matched as a prefix of its argument, so "-localhost" is
// "-local"; any other argument that begins with '-' is ignored), and a URL, a local
// file name or a ".url" shortcut file, of which the last one given counts.
//
// A URL is an argument that begins with one of the schemes below, in lower case as
// written. Anything else names a local file: a ".url" file gives the URL on its
// first line; any other file becomes a "file:" URL of its path, joined to the
// current directory when it is relative.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kv {

struct CommandLine {
  std::string startup_url;  // empty: the home page
  // A ".url" file named on the command line that gave no address (missing,
  // unreadable, empty, no URL key): start-up says so.
  std::string unusable_shortcut;
  bool direct_network = true;
  bool dde_proxy = false;
  bool grab = false;
  bool no_splash = false;
};

// What the local-file rules need from the system; tests give their own.
struct CommandLineEnvironment {
  std::string current_directory;
  // The first line of a ".url" file, or nothing when the file cannot be read.
  std::function<std::optional<std::string>(const std::string& path)> read_first_line;
};
// The real current directory and files.
CommandLineEnvironment CommandLine_SystemEnvironment();

// Arguments as the system hands them over, one per element: an argument keeps its
// spaces (a file name may have some).
void Startup_ParseArguments(std::span<const std::string> arguments, CommandLine& line,
                            const CommandLineEnvironment& env);
// One command-line text: arguments are separated by ASCII white space (bytes 0x80
// and above never separate).
void Startup_ParseCommandLine(std::string_view text, CommandLine& line,
                              const CommandLineEnvironment& env);

// The address a shortcut file holds: its first line with the control characters at
// its end removed, or, in the Windows form ("[InternetShortcut]" then "URL=..."),
// the URL key of that section. Nothing when there is none.
std::optional<std::string> CommandLine_ShortcutUrl(std::string_view text);
// The same for a file; nothing also when it cannot be read or is over 64 KiB.
std::optional<std::string> CommandLine_ReadShortcut(const std::string& path);

}  // namespace kv
