// The hidden window: the program's own message target. It receives what arrives
// outside any thread step and hands it to the part that waits for it: socket events
// and finished look-ups go to the event wait table, deferred modal calls run here.
// Later subsystems add handlers for their own messages.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/event_loop.h"

namespace kv {

inline constexpr unsigned WM_USER = 1024;
inline constexpr unsigned WM_RUN_MODAL = WM_USER + 301;     // 1325: ModalCall token
inline constexpr unsigned WM_SOCKET_EVENT = WM_USER + 400;  // 1424: socket, event word
inline constexpr unsigned WM_ASYNC_DONE = WM_USER + 401;    // 1425: handle, completion word

// Registers the hidden window with the program's event loop. Returns false when it
// already exists.
bool HiddenWindow_Create();
void HiddenWindow_Destroy();
bool HiddenWindow_Exists();
// The hidden window's event-loop target (0 when it does not exist), for code that
// names it as the receiver of notifications, such as the socket table.
platform::TargetId HiddenWindow_Target();
// Posts a message to the hidden window; safe from any OS thread. Returns false when
// there is no hidden window.
bool HiddenWindow_Post(unsigned id, std::uintptr_t wparam, std::intptr_t lparam);
// Adds (or, with an empty function, removes) the handler of a message of another
// subsystem. The core's own messages cannot be replaced.
void HiddenWindow_SetHandler(unsigned id, std::function<void(const platform::Message&)> handler);

}  // namespace kv
