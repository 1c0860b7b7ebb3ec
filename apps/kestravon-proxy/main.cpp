// kestravon-proxy: the network proxy server the browser talks to. It serves the
// proxy conversation on the user's IPC runtime directory and fetches what the
// browser asks for. Logs go to standard error.
//
//   kestravon-proxy [--service NAME] [--timeout SECONDS] [--runtime-dir DIR]
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/async.h"
#include "core/hidden_window.h"
#include "core/main_loop.h"
#include "core/wait_table.h"
#include "ipc/runtime_dir.h"
#include "net/socket_table.h"
#include "platform/poll_event_loop.h"
#include "proxy_server.h"

namespace {

void Usage() {
  std::fputs(
      "usage: kestravon-proxy [--service NAME] [--timeout SECONDS] [--runtime-dir DIR]\n"
      "  --service NAME      the service to serve (default DDEPROXY); the browser's\n"
      "                      DDEProxyServer setting names the same\n"
      "  --timeout SECONDS   the limit of each upstream step (default 60)\n"
      "  --quiet             log failures only, not every request\n"
      "  --runtime-dir DIR   where services live (default: $KESTRAVON_RUNTIME_DIR,\n"
      "                      else $XDG_RUNTIME_DIR/kestravon, else /tmp/kestravon-UID)\n",
      stderr);
}

bool ParseArgs(int argc, char** argv, kv::proxy::ProxyOptions* options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return false;
    if (arg == "--quiet") {
      options->relay.log_requests = false;
      continue;
    }
    if (i + 1 >= argc) return false;
    std::string_view value = argv[++i];
    if (arg == "--service") {
      if (value.empty() || value.size() > kv::kIpcMaxServiceName) return false;
      options->service = value;
    } else if (arg == "--timeout") {
      unsigned seconds = 0;
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
      if (ec != std::errc() || p != value.data() + value.size() || seconds == 0 ||
          seconds > 24 * 3600) {
        return false;
      }
      options->relay.step_timeout = kv::platform::Millis{seconds * 1000LL};
    } else if (arg == "--runtime-dir") {
      kv::Ipc_SetRuntimeDirectory(std::string(value));
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  kv::proxy::ProxyOptions options;
  if (!ParseArgs(argc, argv, &options)) {
    Usage();
    return 2;
  }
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
    if (server.Start()) {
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
      std::fprintf(stderr, "kestravon-proxy: cannot serve %s (is another proxy serving it?)\n",
                   options.service.c_str());
    }
  }
  kv::Async_KillAll();
  kv::Net_Unbind();
  kv::HiddenWindow_Destroy();
  kv::platform::setEventLoop(nullptr);
  if (signals >= 0) ::close(signals);
  return code;
}
