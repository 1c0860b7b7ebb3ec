// Connections; see connection.h.
#include "net/connection.h"

#include <algorithm>
#include <climits>

#include "core/hidden_window.h"
#include "core/status.h"
#include "core/wait_table.h"

namespace kv {

namespace {

constexpr int kConnectWait = 1;
constexpr int kConnectAttempt = 2;

void Watch(Socket s, long events) {
  Sock_AsyncSelect(s, HiddenWindow_Target(), WM_SOCKET_EVENT, events);
}

void Unwatch(Socket s) {
  Sock_AsyncSelect(s, HiddenWindow_Target(), 0, 0);
}

enum class Took { kEvent, kNotYet, kLost };

// Takes the event word of a socket wait. kNotYet: nothing has come and the thread
// is parked again. kLost: nobody waits on the socket any more (the wait could not
// be renewed), which fails the operation rather than waiting for nothing.
Took TakeEvent(Socket s, std::uint32_t* word) {
  WaitTake took = Wait_TakeSocketResult(s, word);
  if (took == WaitTake::kTaken) return Took::kEvent;
  if (took == WaitTake::kNotYet && Wait_OnSocket(s) == 0) return Took::kNotYet;
  return Took::kLost;
}

// Connection errors after which the next address is worth a try.
bool TryNextAddress(int error) {
  return error == WSAENETUNREACH || error == WSAENOTCONN || error == WSAETIMEDOUT ||
         error == WSAECONNREFUSED;
}

int Finish(ConnectHostRequest& r, int result) {
  *r.result = result;
  return STATE_DONE;
}

// Closes the attempt's socket; it is closed here and nowhere else.
void CloseAttempt(ConnectHostRequest& r) {
  if (*r.socket == 0) return;
  Unwatch(*r.socket);
  Wait_CancelSocket(*r.socket);
  Sock_CloseSocket(*r.socket);
  *r.socket = 0;
}

int NextAddress(ConnectHostRequest& r) {
  CloseAttempt(r);
  r.current = (r.current + 1) % r.list->count;
  if (r.current != r.first) return kConnectAttempt;
  return Finish(r, -1);
}

int Connected(ConnectHostRequest& r) {
  Unwatch(*r.socket);
  if (r.used_address) *r.used_address = r.list->addresses[static_cast<std::size_t>(r.current)];
  if (r.list->preferred != r.current) {
    r.list->preferred = static_cast<std::int16_t>(r.current);
    HostCache_StoreList(*r.list);
  }
  return Finish(r, 0);
}

int Attempt(ConnectHostRequest& r) {
  const NetAddress& address = r.list->addresses[static_cast<std::size_t>(r.current)];
  const bool v6 = address.family == NET_AF_INET6;
  r.peer.addr = address.v4;
  r.peer6.port = r.peer.port;
  r.peer6.addr = address.v6;
  Socket s = OpenSocket(v6 ? NET_AF_INET6 : NET_AF_INET, NET_SOCK_STREAM, NET_IPPROTO_TCP);
  if (s <= 0) {
    *r.socket = 0;
    // A system without IPv6 cannot open its sockets: the host's IPv4 addresses may
    // still be reached.
    if (v6 && Sock_GetLastError() == WSAEAFNOSUPPORT) return NextAddress(r);
    return Finish(r, -1);
  }
  *r.socket = s;
  Watch(s, NET_FD_CONNECT);
  // The table takes either address where the classic one goes, told apart by
  // their family and length, as the socket library does.
  const int connected =
      v6 ? Sock_Connect(s, reinterpret_cast<const NetSockAddrIn*>(&r.peer6), sizeof r.peer6)
         : Sock_Connect(s, &r.peer, sizeof r.peer);
  if (connected == 0) return Connected(r);
  if (Sock_GetLastError() != WSAEWOULDBLOCK) return NextAddress(r);
  if (Wait_OnSocket(s) != 0) {
    CloseAttempt(r);  // no room to wait: a network failure like any other
    return Finish(r, -1);
  }
  Wait_StartTimeout(s, r.timeout);
  return kConnectWait;
}

// Sends once; in proxy mode a send is a synchronous exchange with the proxy
// server, so the window counts as busy at level 3 while it lasts.
int SendOnce(BrowserWindow* window, const SendAllRequest& r) {
  std::span<const char> rest(r.data + r.sent, r.length - r.sent);
  int level = Net_IsProxyMode() ? Status_Level(window) : 0;
  if (level > 0) Status_SetLevels(window, 3, 1);
  int n = Sock_Send(r.socket, rest, 0);
  if (level > 0) Status_SetLevels(window, level, 1);
  return n;
}

int SendLoop(BrowserWindow* window, SendAllRequest& r) {
  while (r.sent < r.length) {
    int n = SendOnce(window, r);
    if (n < 0 && Sock_GetLastError() == WSAEWOULDBLOCK && Wait_OnSocket(r.socket) == 0) return 1;
    if (n <= 0) {
      // A failure, or a send that takes nothing and so would never finish.
      *r.result = -1;
      Unwatch(r.socket);
      return STATE_DONE;
    }
    r.sent += static_cast<std::size_t>(n);
  }
  *r.result = static_cast<int>(std::min<std::size_t>(r.sent, INT_MAX));
  Unwatch(r.socket);
  return STATE_DONE;
}

// A failed receive's result: minus the socket's error code, so the caller can say
// what went wrong (a reset, a time-out, what a proxy server reported), or -1.
int ReceiveFailure() {
  int error = Sock_GetLastError();
  return error > 0 && error != WSAEWOULDBLOCK ? -error : -1;
}

int ReceiveOnce(ReceiveSomeRequest& r) {
  std::span<char> buffer(r.buffer, std::min<std::size_t>(r.size, INT_MAX));
  int n = Sock_Recv(r.socket, buffer, 0);
  if (n < 0 && Sock_GetLastError() == WSAEWOULDBLOCK && Wait_OnSocket(r.socket) == 0) return 1;
  *r.result = n < 0 ? ReceiveFailure() : n;
  Unwatch(r.socket);
  return STATE_DONE;
}

template <typename Request>
int Failed(Request& r) {
  *r.result = -1;
  Unwatch(r.socket);
  return STATE_DONE;
}

// The abort branch of a wait on a socket that belongs to the caller.
template <typename Request>
int Aborted(Request& r) {
  Wait_CancelSocket(r.socket);
  Failed(r);
  return STATE_ABORT;
}

}  // namespace

Socket OpenSocket(int family, int type, int protocol) {
  Socket s = Sock_Socket(family, type, protocol);
  if (s < 0) return s;
  std::uint32_t on = 1;
  Sock_IoctlSocket(s, NET_FIONBIO, &on);
  const char no_linger[4] = {0, 0, 0, 0};  // on/off 0, seconds 0
  Sock_SetSockOpt(s, NET_SOL_SOCKET, NET_SO_LINGER, no_linger);
  return s;
}

int CloseSocket(Socket socket) {
  return Sock_CloseSocket(socket);
}

int DrainSocket(Socket socket) {
  std::uint32_t on = 1;
  Sock_IoctlSocket(socket, NET_FIONBIO, &on);
  char scratch[2048];
  std::size_t drained = 0;
  for (;;) {
    int n = Sock_Recv(socket, scratch, 0);
    if (n < 0) return Sock_GetLastError() == WSAEWOULDBLOCK ? 0 : -1;
    if (n == 0) return -1;  // the peer has ended: not reusable
    drained += static_cast<std::size_t>(n);
    if (drained > kDrainLimit) return -1;
  }
}

int ConnectHost(BrowserWindow*, int state, FrameDataPtr& data) {
  auto& r = FrameData_As<ConnectHostRequest>(data);
  switch (state) {
    case STATE_INIT: {
      *r.socket = 0;
      // An empty or overfull list cannot be connected to (and must not divide by
      // zero below).
      if (r.list->count < 1 || r.list->count > kMaxHostAddresses) return Finish(r, -1);
      if (r.list->preferred < 0 || r.list->preferred >= r.list->count) r.list->preferred = 0;
      r.peer = NetSockAddrIn{};
      r.peer.port = r.port;
      r.first = r.current = r.list->preferred;
      r.timeout = platform::Millis{std::max(kConnectBudgetMs / r.list->count, kConnectMinimumMs)};
      return Attempt(r);
    }
    case kConnectAttempt:
      return Attempt(r);
    case kConnectWait: {
      std::uint32_t word = 0;
      Took took = TakeEvent(*r.socket, &word);
      if (took == Took::kNotYet) return kConnectWait;
      if (took == Took::kLost) {
        CloseAttempt(r);
        return Finish(r, -1);
      }
      if (word == WAIT_TIMED_OUT) return NextAddress(r);  // the timer has gone
      if (Net_SelectEvent(word) != NET_FD_CONNECT) {
        // Not ours to handle; the time-out keeps running.
        if (Wait_OnSocket(*r.socket) == 0) return kConnectWait;
        CloseAttempt(r);
        return Finish(r, -1);
      }
      Wait_StopTimeout(*r.socket);
      int error = Net_SelectError(word);
      if (error == 0) return Connected(r);
      if (TryNextAddress(error)) return NextAddress(r);
      CloseAttempt(r);  // the socket is useless to the caller, who gets 0
      return Finish(r, -1);
    }
    case STATE_ABORT:
      CloseAttempt(r);  // also stops the attempt's time-out
      *r.result = -1;
      return STATE_ABORT;
    default:
      return STATE_DONE;
  }
}

int ConnectAddress(BrowserWindow*, int state, FrameDataPtr& data) {
  auto& r = FrameData_As<ConnectAddressRequest>(data);
  switch (state) {
    case STATE_INIT: {
      Watch(r.socket, NET_FD_CONNECT);
      if (Sock_Connect(r.socket, &r.peer, sizeof r.peer) == 0) {
        *r.result = 0;
      } else if (Sock_GetLastError() == WSAEWOULDBLOCK && Wait_OnSocket(r.socket) == 0) {
        return 1;
      } else {
        *r.result = -1;
      }
      Unwatch(r.socket);
      return STATE_DONE;
    }
    case 1: {
      std::uint32_t word = 0;
      Took took = TakeEvent(r.socket, &word);
      if (took == Took::kNotYet) return 1;
      if (took == Took::kLost) return Failed(r);
      if (Net_SelectEvent(word) != NET_FD_CONNECT) {
        if (Wait_OnSocket(r.socket) != 0) return Failed(r);
        return 1;
      }
      *r.result = Net_SelectError(word) == 0 ? 0 : -1;
      Unwatch(r.socket);
      return STATE_DONE;
    }
    case STATE_ABORT:
      return Aborted(r);
    default:
      return STATE_DONE;
  }
}

int SendAll(BrowserWindow* window, int state, FrameDataPtr& data) {
  auto& r = FrameData_As<SendAllRequest>(data);
  switch (state) {
    case STATE_INIT:
      r.sent = 0;
      Watch(r.socket, NET_FD_WRITE | NET_FD_CLOSE);
      return SendLoop(window, r);
    case 1: {
      std::uint32_t word = 0;
      Took took = TakeEvent(r.socket, &word);
      if (took == Took::kNotYet) return 1;
      if (took == Took::kLost || Net_SelectEvent(word) == NET_FD_CLOSE) return Failed(r);
      return SendLoop(window, r);
    }
    case STATE_ABORT:
      return Aborted(r);
    default:
      return STATE_DONE;
  }
}

int ReceiveSome(BrowserWindow*, int state, FrameDataPtr& data) {
  auto& r = FrameData_As<ReceiveSomeRequest>(data);
  switch (state) {
    case STATE_INIT:
      Watch(r.socket, NET_FD_READ | NET_FD_CLOSE);
      return ReceiveOnce(r);
    case 1: {
      std::uint32_t word = 0;
      Took took = TakeEvent(r.socket, &word);
      if (took == Took::kNotYet) return 1;
      if (took == Took::kLost) return Failed(r);
      if (word == WAIT_TIMED_OUT) {
        // The socket's time-out (set by the caller) ran out while waiting.
        *r.result = -WSAETIMEDOUT;
        Unwatch(r.socket);
        return STATE_DONE;
      }
      if (Net_SelectEvent(word) == NET_FD_CLOSE) {
        // The last bytes, or the end: whatever recv answers now is the result.
        std::span<char> buffer(r.buffer, std::min<std::size_t>(r.size, INT_MAX));
        int n = Sock_Recv(r.socket, buffer, 0);
        *r.result = n < 0 ? ReceiveFailure() : n;
        Unwatch(r.socket);
        return STATE_DONE;
      }
      return ReceiveOnce(r);
    }
    case STATE_ABORT:
      return Aborted(r);
    default:
      return STATE_DONE;
  }
}

bool ConnectHost_Push(Socket* socket, HostAddressList* list, std::uint16_t port, int* result) {
  auto request = std::make_unique<ConnectHostRequest>();
  request->socket = socket;
  request->list = list;
  request->port = port;
  request->result = result;
  return Async_PushFrame(ConnectHost, std::move(request)) != nullptr;
}

bool SendAll_Push(Socket socket, std::string_view data, int* result) {
  auto request = std::make_unique<SendAllRequest>();
  request->socket = socket;
  request->data = data.data();
  request->length = data.size();
  request->result = result;
  return Async_PushFrame(SendAll, std::move(request)) != nullptr;
}

bool ReceiveSome_Push(Socket socket, std::span<char> buffer, int* result) {
  auto request = std::make_unique<ReceiveSomeRequest>();
  request->socket = socket;
  request->buffer = buffer.data();
  request->size = buffer.size();
  request->result = result;
  return Async_PushFrame(ReceiveSome, std::move(request)) != nullptr;
}

}  // namespace kv
