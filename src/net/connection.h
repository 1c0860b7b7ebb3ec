// Connections: open a socket, connect it to a host address by address, connect to
// one address, send a whole buffer, receive what is there. Every wait parks the
// cooperative thread on the socket's readiness (messages to the hidden window),
// so nothing blocks the program. The state functions are pushed as sub-frames and
// write their outcome through the result pointer they were given.
//
// A connection's socket belongs to the protocol client that asked for it:
// ConnectHost hands it over through the socket pointer, and the client closes it
// with CloseSocket or keeps it for reuse.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/async.h"
#include "net/host_lookup.h"
#include "net/socket_table.h"
#include "platform/clock.h"

namespace kv {

// A connect attempt gets 60 s divided among the host's addresses, but never less
// than 13 s.
inline constexpr int kConnectBudgetMs = 60000;
inline constexpr int kConnectMinimumMs = 13000;
// DrainSocket gives up (the connection is not worth keeping) after this much.
inline constexpr std::size_t kDrainLimit = 1024 * 1024;

struct ConnectHostRequest : FrameData {
  Socket* socket = nullptr;            // the connected socket, or 0
  HostAddressList* list = nullptr;     // the host's addresses; `preferred` is updated
  std::uint16_t port = 0;              // network order
  int* result = nullptr;               // 0 connected, -1 failed
  NetAddress* used_address = nullptr;  // optional: the address that connected
  NetSockAddrIn peer;
  NetSockAddrIn6 peer6;  // the peer when the address is IPv6
  int first = 0;
  int current = 0;
  platform::Millis timeout{0};  // per attempt
};

struct ConnectAddressRequest : FrameData {
  Socket socket = 0;  // already open; stays the caller's
  NetSockAddrIn peer;
  int* result = nullptr;
};

struct SendAllRequest : FrameData {
  Socket socket = 0;
  const char* data = nullptr;
  std::size_t length = 0;
  int* result = nullptr;  // bytes sent, or -1
  std::size_t sent = 0;
};

struct ReceiveSomeRequest : FrameData {
  Socket socket = 0;
  char* buffer = nullptr;
  std::size_t size = 0;
  int* result = nullptr;  // bytes, 0 at the end of data, or minus the error code (or -1)
};

// socket, then non-blocking, then no lingering on close. Negative on failure.
Socket OpenSocket(int family, int type, int protocol);
int CloseSocket(Socket socket);
// Throws away whatever is waiting on a kept connection: 0 when it is idle now
// ("would block"), -1 when it has ended, failed, or kept sending past kDrainLimit.
int DrainSocket(Socket socket);

int ConnectHost(BrowserWindow* window, int state, FrameDataPtr& data);
int ConnectAddress(BrowserWindow* window, int state, FrameDataPtr& data);
int SendAll(BrowserWindow* window, int state, FrameDataPtr& data);
int ReceiveSome(BrowserWindow* window, int state, FrameDataPtr& data);

// Push the operation as a sub-operation of the running thread, with its request
// filled in; false when there is no running thread to push it on. The pointers
// must stay valid until the caller resumes (they usually point into its own frame
// data), and `data` must not change until then.
bool ConnectHost_Push(Socket* socket, HostAddressList* list, std::uint16_t port, int* result);
bool SendAll_Push(Socket socket, std::string_view data, int* result);
bool ReceiveSome_Push(Socket socket, std::span<char> buffer, int* result);

}  // namespace kv
