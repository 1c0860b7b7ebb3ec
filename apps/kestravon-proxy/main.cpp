// kestravon-proxy: the network proxy server the browser talks to. It serves the
// proxy conversation on the user's IPC runtime directory and fetches what the
// browser asks for. Logs go to standard error.
//
//   kestravon-proxy [--service NAME] [--timeout SECONDS] [--runtime-dir DIR]
//                   [--quiet] [--parent PID] [--language en|ja]   (--help: all of them)
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/async.h"
#include "core/hidden_window.h"
#include "core/main_loop.h"
#include "core/preferences.h"
#include "core/wait_table.h"
#include "ipc/runtime_dir.h"
#include "net/socket_table.h"
#include "parent_watch.h"
#include "platform/poll_event_loop.h"
#include "protocols/ftp_pool.h"
#include "proxy_options.h"
#include "proxy_server.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  kv::proxy::ProxyCommandLine line = kv::proxy::ProxyOptions_Parse(arguments);
  if (line.help) {
    std::fwrite(kv::proxy::ProxyOptions_Help().data(), 1, kv::proxy::ProxyOptions_Help().size(),
                stdout);
    return 0;
  }
  if (!line.error.empty()) {
    std::fprintf(stderr, "kestravon-proxy: %s\n%.*s", line.error.c_str(),
                 static_cast<int>(kv::proxy::ProxyOptions_Usage().size()),
                 kv::proxy::ProxyOptions_Usage().data());
    return 2;
  }
  kv::proxy::ProxyOptions& options = line.options;
  if (!line.runtime_dir.empty()) kv::Ipc_SetRuntimeDirectory(line.runtime_dir);
  // The engine's own messages (a host that has no address) follow the browser's
  // language; this program's log lines are English.
  kv::Prefs().use_japanese_dlgmsg = line.japanese;
  kv::Prefs().use_japanese_menu = line.japanese;
  // A peer that goes away must show up as an error on the write, not kill us.
  ::signal(SIGPIPE, SIG_IGN);
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &stops, nullptr);
  int signals = ::signalfd(-1, &stops, SFD_NONBLOCK | SFD_CLOEXEC);

  kv::platform::SystemClock clock;
  kv::platform::PollEventLoop loop(clock);
  kv::platform::setEventLoop(&loop);
  kv::Wait_Init();
  kv::Async_Init();
  kv::HiddenWindow_Create();
  if (kv::Net_Bind(1, 0) != 0 || !kv::Net_IsAvailable()) {
    std::fputs("kestravon-proxy: the network could not be initialised\n", stderr);
    return 1;
  }
  int code = 1;
  {
    kv::proxy::ProxyServer server(loop, options);
    if (line.parent != 0 && !kv::proxy::ParentWatch_Start(loop, line.parent)) {
      std::fprintf(stderr, "kestravon-proxy: process %d, which started it, has already ended\n",
                   line.parent);
    } else if (server.Start()) {
      if (signals >= 0) {
        loop.watchFd(signals, kv::platform::kFdRead, [&loop](int fd, unsigned) {
          signalfd_siginfo info;
          while (::read(fd, &info, sizeof info) == sizeof info) {
          }
          loop.quit(0);
        });
      }
      if (options.relay.log_requests) {
        std::fprintf(stderr, "kestravon-proxy: serving %s\n", options.service.c_str());
      }
      code = kv::Startup_RunMainLoop();
      if (options.relay.log_requests) std::fputs("kestravon-proxy: stopped\n", stderr);
    } else {
      std::fprintf(stderr, "kestravon-proxy: cannot serve %s in %s: %s\n", options.service.c_str(),
                   kv::Ipc_RuntimeDirectory().c_str(), kv::Ipc_LastError().c_str());
    }
    kv::proxy::ParentWatch_Stop(loop);
  }
  kv::Async_KillAll();
  kv::FtpPool_CloseAll();
  kv::Net_Unbind();
  kv::HiddenWindow_Destroy();
  kv::platform::setEventLoop(nullptr);
  if (signals >= 0) ::close(signals);
  return code;
}
