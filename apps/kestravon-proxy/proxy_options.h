// The proxy server's command line: its options, its help text and usage errors.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "proxy_server.h"

namespace kv::proxy {

struct ProxyCommandLine {
  ProxyOptions options;
  std::string runtime_dir;  // empty: the default
  int parent = 0;           // the browser to end with, 0 for none
  bool japanese = false;    // messages of the engine in Japanese
  bool help = false;
  std::string error;  // a usage error: what was wrong, empty when none
};

ProxyCommandLine ProxyOptions_Parse(std::span<const std::string_view> arguments);
// The help text (for standard output; the usage line alone goes with errors).
std::string_view ProxyOptions_Help();
std::string_view ProxyOptions_Usage();

}  // namespace kv::proxy
