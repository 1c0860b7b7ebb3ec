// The proxy server's command line; see proxy_options.h.
#include "proxy_options.h"

#include <charconv>

#include "ipc/runtime_dir.h"

namespace kv::proxy {

namespace {

// Parses the command line into a ProxyCommandLine and reports problems as a usage error instead of
// exiting. Options are read left to right, and a repeated option overwrites the earlier value. At
// the first unknown option, missing value or bad value, parsing stops with error set and the
// options as far as they got. --help only sets a flag, and parsing goes on.
constexpr std::string_view kUsage =
    "usage: kestravon-proxy [--service NAME] [--timeout SECONDS] [--runtime-dir DIR]\n"
    "                       [--quiet] [--parent PID] [--language en|ja]\n";

constexpr std::string_view kHelp =
    "kestravon-proxy: the network proxy server the browser talks to.\n"
    "\n"
    "  --service NAME      the service to serve (default DDEPROXY); the browser's\n"
    "                      DDEProxyServer setting names the same\n"
    "  --timeout SECONDS   the limit of each upstream step (default 60)\n"
    "  --quiet             log failures only, not every request\n"
    "  --runtime-dir DIR   where services live (default: $KESTRAVON_RUNTIME_DIR,\n"
    "                      else $XDG_RUNTIME_DIR/kestravon, else a private directory\n"
    "                      in the system's temporary directory)\n"
    "  --parent PID        end when process PID ends (the browser that started it)\n"
    "  --language en|ja    the language of the engine's messages (default en)\n"
    "  --help              this text\n";

// The value must be digits only (no sign or spaces) within 1..max; overflow also fails.
bool ParseNumber(std::string_view value, unsigned max, unsigned* out) {
  auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), *out);
  return ec == std::errc() && p == value.data() + value.size() && *out > 0 && *out <= max;
}

}  // namespace

std::string_view ProxyOptions_Help() {
  return kHelp;
}

std::string_view ProxyOptions_Usage() {
  return kUsage;
}

ProxyCommandLine ProxyOptions_Parse(std::span<const std::string_view> arguments) {
  ProxyCommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view arg = arguments[i];
    if (arg == "--help" || arg == "-h") {
      line.help = true;
      continue;
    }
    if (arg == "--quiet") {
      line.options.relay.log_requests = false;
      continue;
    }
    // Every option still left takes a value; anything else, plain arguments included, is unknown.
    if (arg != "--service" && arg != "--timeout" && arg != "--runtime-dir" && arg != "--parent" &&
        arg != "--language") {
      line.error = "unknown option '" + std::string(arg) + "'";
      return line;
    }
    if (i + 1 >= arguments.size()) {
      line.error = std::string(arg) + " needs a value";
      return line;
    }
    // The next argument is taken even if it starts with "--": "--service --quiet" names the
    // service "--quiet".
    std::string_view value = arguments[++i];
    unsigned number = 0;
    if (arg == "--service") {
      if (value.empty() || value.size() > kIpcMaxServiceName) {
        line.error =
            "--service needs a name of 1 to " + std::to_string(kIpcMaxServiceName) + " characters";
        return line;
      }
      line.options.service = value;
    } else if (arg == "--timeout") {
      if (!ParseNumber(value, 24 * 3600, &number)) {
        line.error =
            "--timeout needs a number of seconds from 1 to 86400, not '" + std::string(value) + "'";
        return line;
      }
      // The product is taken in long long, so 86400 seconds gives 86400000 ms without overflow.
      line.options.relay.step_timeout = platform::Millis{number * 1000LL};
    } else if (arg == "--runtime-dir") {
      if (value.empty()) {
        line.error = "--runtime-dir needs a directory";
        return line;
      }
      line.runtime_dir = value;
    } else if (arg == "--parent") {
      // 0x7fffffff is the largest int, so the cast cannot overflow. 0 is refused, so parent 0
      // still means none.
      if (!ParseNumber(value, 0x7fffffff, &number)) {
        line.error = "--parent needs a process id, not '" + std::string(value) + "'";
        return line;
      }
      line.parent = static_cast<int>(number);
    } else {
      // Only --language reaches this branch, since the check above allows no other option.
      if (value != "en" && value != "ja") {
        line.error = "--language is en or ja, not '" + std::string(value) + "'";
        return line;
      }
      line.japanese = value == "ja";
    }
  }
  return line;
}

}  // namespace kv::proxy
