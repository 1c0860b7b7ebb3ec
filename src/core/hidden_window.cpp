// The hidden window; see hidden_window.h.
#include "core/hidden_window.h"

#include <atomic>
#include <map>

#include "core/async.h"
#include "core/wait_table.h"

namespace kv {

namespace {

// The target id is read by look-up workers on other OS threads when they post.
std::atomic<platform::TargetId> target{0};
// Handlers of other subsystems, keyed by message id. Dispatch reaches this map only after its
// switch, so an entry stored under one of the three core ids is never called.
std::map<unsigned, std::function<void(const platform::Message&)>> handlers;

void Dispatch(const platform::Message& m) {
  switch (m.id) {
    case WM_SOCKET_EVENT:
      // wparam is narrowed to the int socket or handle, and lparam to the 32-bit event or
      // completion word.
      Wait_SocketEvent(static_cast<int>(m.wparam), static_cast<std::uint32_t>(m.lparam));
      return;
    case WM_ASYNC_DONE:
      Wait_HandleDone(static_cast<int>(m.wparam), static_cast<std::uint32_t>(m.lparam));
      return;
    case WM_RUN_MODAL:
      Async_RunModalCall(static_cast<std::uintptr_t>(m.lparam));
      return;
    default:
      break;
  }
  auto it = handlers.find(m.id);
  if (it != handlers.end()) {
    // Copying keeps the function alive if the call replaces or erases its own map entry through
    // HiddenWindow_SetHandler while it is still running.
    auto handler = it->second;  // the handler may replace itself
    handler(m);
  }
}

}  // namespace

bool HiddenWindow_Create() {
  if (target.load() != 0) return false;
  target = platform::eventLoop().addTarget(Dispatch);
  return true;
}

void HiddenWindow_Destroy() {
  // exchange clears the id before the target is removed, so a later HiddenWindow_Post sees 0 and
  // returns false instead of posting to a removed target.
  platform::TargetId id = target.exchange(0);
  if (id != 0) platform::eventLoop().removeTarget(id);
  // A hidden window created again starts with no handlers, so subsystems must register theirs
  // again.
  handlers.clear();
}

bool HiddenWindow_Exists() {
  return target.load() != 0;
}

platform::TargetId HiddenWindow_Target() {
  return target.load();
}

bool HiddenWindow_Post(unsigned id, std::uintptr_t wparam, std::intptr_t lparam) {
  // The id is read once, so the check and the post use the same value.
  platform::TargetId to = target.load();
  if (to == 0) return false;
  platform::eventLoop().post(to, platform::Message{id, wparam, lparam});
  return true;
}

void HiddenWindow_SetHandler(unsigned id, std::function<void(const platform::Message&)> handler) {
  if (handler) {
    handlers[id] = std::move(handler);
  } else {
    handlers.erase(id);
  }
}

}  // namespace kv
