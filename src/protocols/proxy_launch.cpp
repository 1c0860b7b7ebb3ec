// Starting and stopping the proxy server; see proxy_launch.h.
#include "protocols/proxy_launch.h"

#include <filesystem>
#include <thread>

#include "core/error.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "ipc/registry.h"
#include "ipc/runtime_dir.h"
#include "net/socket_table.h"
#include "platform/install_layout.h"
#include "platform/process.h"
#include "protocols/http_texts.h"

namespace kv {

namespace {

// With the default 5000 ms wait, the service is checked about 500 times.
constexpr std::chrono::milliseconds kPollInterval{10};

bool IsProgram(const std::string& path) {
  namespace fs = std::filesystem;
  // The error_code overload never throws, so a missing or unreadable path counts as no program.
  // Only a regular file with the owner's execute bit set qualifies.
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  return !error && fs::is_regular_file(status) &&
         (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
}

ProxyLaunch NotServed(ProxyLaunch launch) {
  // The message is reported with the program path after it. The launch is returned as it stands,
  // so the outcome set before (kNotFound or kNotStarted) is kept.
  Error_Report(nullptr, kMsgText, Http_TextOf(HttpText::kProxyNotStarted), launch.program);
  return launch;
}

}  // namespace

std::vector<std::string> ProxyServer_Candidates(std::string_view program_dir) {
  return platform::ProgramCandidates(kProxyProgramName, program_dir);
}

ProxyLaunch ProxyServer_Ensure(std::string_view service, const std::vector<std::string>& candidates,
                               std::chrono::milliseconds wait) {
  ProxyLaunch launch;
  launch.service = service;
  // A service already registered under the setting's name is used as it is. Nothing is started,
  // program stays empty and the proxy sockets are not redirected.
  if (Ipc_ServiceRegistered(service)) {
    launch.outcome = ProxyLaunchOutcome::kServing;
    return launch;
  }
  // Candidates are tried in order, and the first executable one wins.
  for (const std::string& candidate : candidates) {
    if (IsProgram(candidate)) {
      launch.program = candidate;
      break;
    }
  }
  if (launch.program.empty()) {
    // With no candidate, the message shows the bare program name, and the outcome stays kNotFound.
    launch.program = kProxyProgramName;
    return NotServed(launch);
  }
  launch.outcome = ProxyLaunchOutcome::kNotStarted;
  // A setting of "proxy" in process 4242 gives "proxy-4242". The wait below looks for this name,
  // not for the setting.
  launch.service = std::string(service) + "-" + std::to_string(platform::Process_Id());
  // The server must use the directory this program looks in, whatever told us
  // where that is; it ends with this program however this program ends, and its
  // messages follow this program's language.
  platform::ProcessStart started = platform::Process_Start(
      {launch.program, "--quiet", "--service", launch.service, "--runtime-dir",
       Ipc_RuntimeDirectory(), "--parent", std::to_string(platform::Process_Id()), "--language",
       std::string(Prefs().use_japanese_dlgmsg ? "ja" : "en")});
  // A negative pid means no process was created.
  if (started.pid < 0) return NotServed(launch);

  auto deadline = std::chrono::steady_clock::now() + wait;
  // Each pass checks, in this order, that the service is up, that the child still runs, and the
  // deadline. A child that timed out is stopped, so it cannot begin serving later.
  while (!Ipc_ServiceRegistered(launch.service)) {
    if (platform::Process_Poll(started.pid)) return NotServed(launch);  // it ended
    if (std::chrono::steady_clock::now() >= deadline) {
      platform::Process_Stop(started.pid);
      return NotServed(launch);
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  launch.outcome = ProxyLaunchOutcome::kStarted;
  launch.pid = started.pid;
  // Only a server started here points the proxy sockets at a new service.
  ProxySockets_SetService(launch.service);
  return launch;
}

void ProxyServer_Stop(ProxyLaunch& launch) {
  // Only the running server this process started is stopped. Outcome and pid are reset afterwards,
  // so a second call does nothing.
  if (launch.outcome != ProxyLaunchOutcome::kStarted || launch.pid <= 0) return;
  platform::Process_Stop(launch.pid);
  ProxySockets_SetService("");
  launch.pid = -1;
  launch.outcome = ProxyLaunchOutcome::kNotStarted;
}

}  // namespace kv
