// The program-wide event loop slot; see event_loop.h.
#include "platform/event_loop.h"

#include <cstdio>
#include <cstdlib>

namespace kv::platform {

namespace {
EventLoop* installed = nullptr;
}

EventLoop& eventLoop() {
  if (!installed) {
    // Engine code ran before start-up installed a loop: a programming error that
    // would otherwise be a null dereference somewhere far from its cause.
    std::fputs("kestravon: no event loop installed\n", stderr);
    std::abort();
  }
  return *installed;
}

void setEventLoop(EventLoop* loop) {
  installed = loop;
}

bool hasEventLoop() {
  return installed != nullptr;
}

}  // namespace kv::platform
