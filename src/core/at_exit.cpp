// The at-exit list; see at_exit.h.
#include "core/at_exit.h"

#include <deque>

namespace kv {

namespace {

std::deque<std::function<void()>>& List() {
  static std::deque<std::function<void()>> list;
  return list;
}

}  // namespace

void AtExit_Add(std::function<void()> callback) {
  if (callback) List().push_front(std::move(callback));
}

void AtExit_RunAll() {
  auto& list = List();
  while (!list.empty()) {
    // Moved out and popped before the call, so a callback that adds another puts it at the front,
    // where the next pass of the loop finds it.
    std::function<void()> callback = std::move(list.front());
    list.pop_front();
    callback();
  }
}

void AtExit_Clear() {
  List().clear();
}

}  // namespace kv
