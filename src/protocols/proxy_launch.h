// Starting the proxy server. All network documents go through kestravon-proxy,
// which the socket layer reaches as the IPC service named by the DDEProxyServer
// setting. At start-up the browser uses a server that already serves that name
// (one the user runs). Otherwise it starts one of its own, found from where the
// browser's own program sits (installed or in the build tree), under the name "NAME-PID"
// (PID: the browser's process id), waits briefly until that service is there and
// points its proxy sockets at it. It stops that server when it ends.
//
// A server of its own per browser, rather than one started under NAME and
// shared: a browser that found another's server would lose it, in the middle of
// its loads, when that other browser ended.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr std::string_view kProxyProgramName = "kestravon-proxy";
// How long start-up waits for a server it started to serve.
inline constexpr std::chrono::milliseconds kProxyStartWait{5000};

enum class ProxyLaunchOutcome {
  kServing,     // a server already served the name
  kStarted,     // we started one and it serves now
  kNotFound,    // no program to start
  kNotStarted,  // the program did not start, ended, or never began to serve
};

struct ProxyLaunch {
  ProxyLaunchOutcome outcome = ProxyLaunchOutcome::kNotFound;
  int pid = -1;         // the server we started (kStarted)
  std::string program;  // the program tried
  std::string service;  // the service the proxy sockets use
};

// Where the program may be for a browser program in `program_dir`: the
// installation's bin directory, or in the build tree apps/kestravon-proxy/
// (platform/install_layout.h).
std::vector<std::string> ProxyServer_Candidates(std::string_view program_dir);

// Makes sure the proxy sockets reach a server: `service` when it is served, else a
// server of our own started from the first candidate that exists. The failure
// message (the network stays off, local files still load) is reported when there
// is none.
ProxyLaunch ProxyServer_Ensure(std::string_view service, const std::vector<std::string>& candidates,
                               std::chrono::milliseconds wait = kProxyStartWait);

// Stops a server that ProxyServer_Ensure started and points the proxy sockets back
// at the setting; nothing for any other outcome.
void ProxyServer_Stop(ProxyLaunch& launch);

}  // namespace kv
