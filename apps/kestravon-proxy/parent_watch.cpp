// Ending with the browser; see parent_watch.h.
#include "parent_watch.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace kv::proxy {

namespace {

// Keeps one pidfd in file-level state: ParentWatch_Start opens it and has the loop quit when it
// becomes readable, and ParentWatch_Stop removes the watch and closes it.
int watched_fd = -1;
platform::WatchId watch = 0;

}  // namespace

bool ParentWatch_Start(platform::EventLoop& loop, int pid) {
  if (pid <= 0) return false;
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return false;
  watched_fd = fd;
  watch = loop.watchFd(fd, platform::kFdRead, [&loop](int, unsigned) { loop.quit(0); });
  return true;
}

void ParentWatch_Stop(platform::EventLoop& loop) {
  if (watched_fd < 0) return;
  loop.unwatchFd(watch);
  ::close(watched_fd);
  watched_fd = -1;
}

}  // namespace kv::proxy
