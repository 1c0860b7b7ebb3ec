// Opening a page in the running browser's new window; see new_window.h.
#include "new_window.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>

#include "core/command_line.h"
#include "core/preferences.h"
#include "core/preferences_file.h"
#include "core/preferences_paths.h"
#include "core/startup.h"
#include "dde/args.h"
#include "dde/automation.h"
#include "engine_setup.h"
#include "ipc/ipc.h"
#include "ipc/registry.h"
#include "platform/clock.h"
#include "platform/directories.h"
#include "platform/poll_event_loop.h"

namespace kv {

namespace {

// A browser that is busy answers within this; one that does not is left alone and
// the page opens in a browser of our own.
constexpr platform::Millis kAnswerWait{10000};

// The page as the browser's own command line takes it: a URL, or a file name (made
// whole against our current directory, which the running browser does not share)
// or a shortcut file; the home page when none is named.
std::string PageUrl(std::span<const std::string> arguments) {
  Browser_InstallEngine();
  StartupState state;
  Startup_LocateFiles(state);
  CommandLine line;
  Startup_ParseArguments(arguments, line, CommandLine_SystemEnvironment());
  if (!line.startup_url.empty()) return line.startup_url;
  Preferences_SetDefaults(Prefs(), platform::MeasurementIsUS());
  Preferences_ReadAll(Prefs(), state.preferences_path, ScreenSize{});
  return Preferences_HomePageUrl(Prefs());
}

// WWW_OpenURL into a new window (window id 0), with no program to tell the result:
// the desktop does not wait for the page.
bool OpenInNewWindow(const std::string& url) {
  IpcConv conv = Ipc_Connect(kDdeServiceName, "WWW_OpenURL", {}, kAnswerWait);
  if (conv == 0) return false;
  const std::string item = Dde_Quote(url) + ",\"\",0,0,\"\",\"\",\"\"";
  IpcResult result = Ipc_Request(conv, item, kIpcFormatText, kAnswerWait);
  Ipc_Disconnect(conv);
  return result.status == IpcStatus::kOk;
}

}  // namespace

bool NewWindow_Requested(std::span<const std::string> arguments) {
  return std::find(arguments.begin(), arguments.end(), kNewWindowOption) != arguments.end();
}

std::vector<std::string> NewWindow_BrowserArguments(std::span<const std::string> arguments) {
  std::vector<std::string> rest;
  for (const std::string& a : arguments) {
    if (a != kNewWindowOption) rest.push_back(a);
  }
  return rest;
}

std::optional<int> NewWindow_Main(std::span<const std::string> arguments) {
  for (const char* windowless : {"--dump", "--screenshot"}) {
    if (std::find(arguments.begin(), arguments.end(), windowless) != arguments.end()) {
      std::fprintf(stderr, "kestravon: %s opens a window; it cannot go with %s\n", kNewWindowOption,
                   windowless);
      return 2;
    }
  }
  if (!Ipc_ServiceRegistered(kDdeServiceName)) return std::nullopt;
  const std::string url = PageUrl(NewWindow_BrowserArguments(arguments));

  // A browser that goes away must show up as a failed request, not end us.
  ::signal(SIGPIPE, SIG_IGN);
  platform::SystemClock clock;
  platform::PollEventLoop loop(clock);
  platform::setEventLoop(&loop);
  const bool opened = OpenInNewWindow(url);
  Ipc_DisconnectAll();
  platform::setEventLoop(nullptr);
  if (opened) return 0;
  std::fprintf(stderr,
               "kestravon: the browser that runs did not open the page; starting another\n");
  return std::nullopt;
}

}  // namespace kv
