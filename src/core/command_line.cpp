// The command line; see command_line.h.
#include "core/command_line.h"

#include "core/file_url.h"
#include "core/str.h"
#include "platform/files.h"

namespace kv {

namespace {

// A shortcut file is a line of text; anything much larger is not one.
constexpr std::size_t kShortcutMaxBytes = 64 * 1024;

// Matched case-sensitively as prefixes, so an argument beginning with one is kept as given;
// "HTTP:" is not one and becomes a local file name.
constexpr std::string_view kUrlSchemes[] = {
    "file:", "http:", "gopher:", "ftp:", "news:", "telnet:", "rlogin:", "tn3270:", "mailto:"};

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void HandleOption(std::string_view arg, CommandLine& line) {
  // Each option is a prefix test; "-ddeproxy" also turns direct_network off, and an unrecognized
  // option changes nothing.
  if (arg.starts_with("-local")) {
    line.direct_network = false;
  } else if (arg.starts_with("-grab")) {
    line.grab = true;
  } else if (arg.starts_with("-nosplash")) {
    line.no_splash = true;
  } else if (arg.starts_with("-ddeproxy")) {
    line.dde_proxy = true;
    line.direct_network = false;
  }
}

void HandleArgument(std::string_view arg, CommandLine& line, const CommandLineEnvironment& env) {
  if (!arg.empty() && arg.front() == '-') {
    HandleOption(arg, line);
    return;
  }
  // Every non-option argument overwrites startup_url, so the last one given counts; a URL keeps
  // this text as it is.
  line.startup_url.assign(arg);
  if (arg.empty()) return;
  for (std::string_view scheme : kUrlSchemes) {
    if (arg.starts_with(scheme)) return;
  }
  // The last four bytes are compared without case, so "Home.URL" is a shortcut; without
  // read_first_line it counts as unreadable.
  if (arg.size() >= 4 && Str_EqualNoCase(arg.substr(arg.size() - 4), ".url")) {
    std::optional<std::string> first;
    if (env.read_first_line) first = env.read_first_line(std::string(arg));
    line.startup_url = first.value_or(std::string());
    // The home page stands in, but not without a word: the user named this file.
    line.unusable_shortcut = first ? std::string() : std::string(arg);
    return;
  }
  std::string path =
      FileUrl_IsAbsolutePath(arg) ? std::string(arg) : FileUrl_JoinPath(env.current_directory, arg);
  line.startup_url = FileUrl_FromPath(path);
}

}  // namespace

CommandLineEnvironment CommandLine_SystemEnvironment() {
  CommandLineEnvironment env;
  env.current_directory = platform::CurrentDirectory().value_or(std::string());
  env.read_first_line = CommandLine_ReadShortcut;
  return env;
}

std::optional<std::string> CommandLine_ShortcutUrl(std::string_view text) {
  text = text.substr(0, text.find('\0'));  // a NUL ends the text, as it would in C
  auto line_at = [&text](std::size_t at) {
    // When no '\n' follows, find gives npos and substr clamps the length, so the last line runs to
    // the end of the text.
    std::string_view line = text.substr(at, text.find('\n', at) - at);
    // Trailing bytes 0 to 31 go, so the CR of a CR LF line is dropped.
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= 31)
      line.remove_suffix(1);
    return line;
  };
  std::string_view first = line_at(0);
  if (Str_EqualNoCase(first, "[InternetShortcut]")) {
    // The Windows form: the address is the URL key of that section.
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at)) {
      // at points at a '\n'; the pre-increment starts the line after it, and the next find
      // searches on from there.
      std::string_view line = line_at(++at);
      if (line.starts_with('[')) break;  // the next section
      // A key with nothing after "URL=" is passed over rather than returned empty.
      if (line.size() > 4 && Str_EqualNoCase(line.substr(0, 4), "URL=")) {
        return std::string(line.substr(4));
      }
    }
    return std::nullopt;
  }
  if (first.empty()) return std::nullopt;
  return std::string(first);
}

std::optional<std::string> CommandLine_ReadShortcut(const std::string& path) {
  platform::FileRead read = platform::ReadWholeFile(path, kShortcutMaxBytes);
  if (read.status != platform::FileStatus::kOk) return std::nullopt;
  return CommandLine_ShortcutUrl(read.bytes);
}

void Startup_ParseArguments(std::span<const std::string> arguments, CommandLine& line,
                            const CommandLineEnvironment& env) {
  for (const std::string& arg : arguments)
    HandleArgument(arg, line, env);
}

void Startup_ParseCommandLine(std::string_view text, CommandLine& line,
                              const CommandLineEnvironment& env) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsAsciiSpace(text[i]))
      ++i;
    std::size_t start = i;
    while (i < text.size() && !IsAsciiSpace(text[i]))
      ++i;
    // The size test skips the empty token that trailing white space leaves.
    if (i > start) HandleArgument(text.substr(start, i - start), line, env);
  }
}

}  // namespace kv
