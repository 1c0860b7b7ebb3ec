// The command line of kestravon-remote: global options, one subcommand per verb of
// the browser's automation interface, and the request each subcommand sends.
//
//   kestravon-remote [--service NAME] [--timeout S] [--bench N] COMMAND ...
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv::remote {

enum class Command {
  kOpen,
  kShowFile,
  kList,
  kInfo,
  kActivate,
  kSelection,
  kResolve,
  kCancel,
  kVersion,
  kExit,
  kListen,
  kRaw,
};

inline constexpr int kDefaultTimeoutSeconds = 60;

struct Options {
  std::string service = "ZEPHRA";
  int timeout_seconds = kDefaultTimeoutSeconds;
  int bench = 0;  // repeat the request this many times and report the round trips
  Command command = Command::kList;

  // open, show-file
  std::string url;
  int window = -1;  // -1 the top-most frame, 0 a new window
  int flags = 0;    // 1 reload, 2 reload images, 4 leave the frame where it is
  std::string save_to;
  std::optional<std::string> post;
  std::string post_type = "application/x-www-form-urlencoded";
  bool wait = false;
  bool progress = false;
  std::string file;
  std::string type;
  std::string as_url;
  // info, activate, cancel
  int number = -1;
  // selection
  bool widen = false;
  // resolve
  std::string base;
  // listen
  bool echo = false;
  std::vector<int> close;
  std::vector<std::string> protocols;
  std::vector<std::string> viewers;
  int for_seconds = 0;  // 0: until a signal
  // raw
  std::string topic;
  std::string item;
};

struct Parsed {
  std::optional<Options> options;  // nullopt: a usage error, said in `error`
  std::string error;
  bool help = false;
};

// `arguments` without the program name. Relative file names (show-file, --save)
// are made whole against `cwd`: the browser runs elsewhere.
Parsed Remote_Parse(std::span<const std::string> arguments, const std::string& cwd);
const char* Remote_Usage();

// The request a command sends: its topic and item. `own` is the remote's own
// service, named as the program to tell results and progress to.
struct Request {
  std::string topic;
  std::string item;
};
Request Remote_Request(const Options& options, const std::string& own);
// What `listen` registers, each with the request that undoes it.
struct Registration {
  Request request;
  Request undo;
};
std::vector<Registration> Remote_Registrations(const Options& options, const std::string& own);

}  // namespace kv::remote
