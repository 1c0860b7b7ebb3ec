// The dump mode's signals; see dump_signals.h.
#include "dump_signals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace kv {

namespace {

int signal_fd = -1;
platform::WatchId watch = 0;
volatile int caught = 0;

}  // namespace

void DumpSignals_Install(platform::EventLoop& loop) {
  ::signal(SIGPIPE, SIG_IGN);
  sigset_t stops;
  sigemptyset(&stops);
  for (int sig : {SIGINT, SIGTERM, SIGHUP})
    sigaddset(&stops, sig);
  // Blocked, so they wait in the descriptor; the proxy server started later gets
  // the default signals back (posix_spawn resets the mask it is given).
  ::sigprocmask(SIG_BLOCK, &stops, nullptr);
  signal_fd = ::signalfd(-1, &stops, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signal_fd < 0) return;
  watch = loop.watchFd(signal_fd, platform::kFdRead, [&loop](int fd, unsigned) {
    signalfd_siginfo info;
    while (::read(fd, &info, sizeof info) == sizeof info)
      caught = static_cast<int>(info.ssi_signo);
    loop.quit(0);
  });
}

void DumpSignals_Remove(platform::EventLoop& loop) {
  if (signal_fd < 0) return;
  loop.unwatchFd(watch);
  ::close(signal_fd);
  signal_fd = -1;
}

int DumpSignals_Caught() {
  return caught;
}

}  // namespace kv
