// Host-name look-ups for the direct binding: getaddrinfo() for IPv4 and IPv6 addresses,
// either at once (blocking the caller) or on a worker thread whose answer comes
// back through the event loop.
//
// An asynchronous look-up is identified by a handle (never 0). Its answer is copied
// into the caller's HostEntry on the loop's thread and then the completion message
// is posted to the caller's window; once a look-up is cancelled its answer is
// dropped and the caller's HostEntry is never touched again. Workers hold no
// pointer into the program: they hand their result to a mailbox that outlives them.
#pragma once

#include <optional>
#include <string_view>

#include "net/socket_table.h"

namespace kv {

inline constexpr std::size_t kMaxHostName = 255;
inline constexpr int kMaxPendingLookups = 32;

// Looks `name` up now. On failure `*error` is a socket-library code.
std::optional<HostEntry> Resolver_LookupNow(std::string_view name, int* error);
// Starts a look-up on a worker thread. Returns its handle, or 0 with `*error` set.
int Resolver_Start(SocketWindow window, unsigned message, std::string_view name, HostEntry* answer,
                   int* error);
// Drops a look-up; false when the handle is not pending.
bool Resolver_Cancel(int handle);
// Drops every look-up and detaches from the event loop (unbinding, tests).
void Resolver_CancelAll();
int Resolver_PendingCount();
// Workers that have not handed in their answer yet (tests wait for them).
int Resolver_WorkersRunning();

}  // namespace kv
