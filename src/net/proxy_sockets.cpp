// The proxy binding; see proxy_sockets.h.
#include "net/proxy_sockets.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

#include "core/preferences.h"

namespace kv {

namespace {

constexpr Socket kProxySocketRange = 4096;

// One emulated socket. "Pending" is what a block brought and recv has not handed
// out yet; `has_pending` false means nothing has come (recv would block), and
// `has_pending` true with nothing left is the end of data.
struct ProxySocket {
  Socket socket = 0;
  SocketWindow window = 0;
  unsigned message = 0;
  long events = 0;
  IpcConv conversation = 0;
  std::string pending;
  std::size_t pending_at = 0;
  bool has_pending = false;
  bool end_after_pending = false;  // the end came while bytes were still unread
  int end_error = 0;               // how the data ended: 0 complete, else a code
  bool peer_closed = false;
  bool receiving = false;
  std::uint32_t request = 0;  // the outstanding asynchronous request, 0 when none
};

struct ProxyState {
  std::map<Socket, ProxySocket> sockets;
  Socket next = PROXY_SOCKET;
  int last_error = 0;
};

ProxyState& P() {
  static ProxyState state;
  return state;
}

// A proxy server the program started for itself, kept apart from the sockets'
// state: closing every socket does not forget it.
std::string& OwnService() {
  static std::string service;
  return service;
}

int Fail(int wsa_error) {
  P().last_error = wsa_error;
  return -1;
}

ProxySocket* Find(Socket s) {
  auto it = P().sockets.find(s);
  return it == P().sockets.end() ? nullptr : &it->second;
}

ProxySocket* FindByConversation(IpcConv conv) {
  if (conv == 0) return nullptr;
  for (auto& [s, ps] : P().sockets) {
    if (ps.conversation == conv) return &ps;
  }
  return nullptr;
}

std::size_t PendingCount(const ProxySocket& ps) {
  return ps.pending.size() - ps.pending_at;
}

// Tells the socket's window about an event it asked for; true when it was told.
bool Notify(const ProxySocket& ps, long event) {
  if (ps.message == 0 || ps.events == 0 || (ps.events & event) == 0) return false;
  platform::eventLoop().post(
      ps.window, platform::Message{ps.message, static_cast<std::uintptr_t>(ps.socket),
                                   static_cast<std::intptr_t>(Net_MakeSelectReply(event, 0))});
  return true;
}

// The end of the conversation as the socket sees it: what was received is still
// handed out, then recv answers 0 once (a complete answer) or fails with `error`.
void MarkEnded(ProxySocket& ps, int error) {
  if (ps.end_error == 0) ps.end_error = error;
  ps.conversation = 0;
  ps.request = 0;
  if (ps.has_pending && PendingCount(ps) > 0) {
    ps.end_after_pending = true;
  } else {
    ps.has_pending = true;
    ps.pending.clear();
    ps.pending_at = 0;
  }
  if (Notify(ps, NET_FD_CLOSE)) ps.peer_closed = true;
}

// Ends the socket's conversation from our side. Nothing waits here: answers that
// are still on their way belong to a conversation no socket owns any more and are
// dropped when they come.
void Disconnect(ProxySocket& ps, int error) {
  IpcConv conv = ps.conversation;
  MarkEnded(ps, error);
  if (conv != 0) {
    Ipc_Abandon(conv, 0);
    Ipc_Disconnect(conv);
  }
}

bool IssueRequest(ProxySocket& ps) {
  if (ps.conversation == 0) return false;
  ps.request = Ipc_RequestAsync(ps.conversation, kProxyItem, kIpcFormatText,
                                static_cast<std::uintptr_t>(ps.socket));
  return ps.request != 0;
}

void OnComplete(IpcConv conv, std::uint32_t transaction, std::uintptr_t, IpcStatus status,
                std::string_view data) {
  ProxySocket* ps = FindByConversation(conv);
  if (!ps || ps->request != transaction) return;
  ps->request = 0;
  if (status != IpcStatus::kOk) {
    Disconnect(*ps, WSAECONNRESET);
    return;
  }
  if (data.empty()) {
    Disconnect(*ps, 0);  // an answer without bytes: the answer is complete
    return;
  }
  Proxy_OnData(conv, data);
}

int PokeFailure(IpcStatus status) {
  switch (status) {
    case IpcStatus::kTimedOut:
      return WSAETIMEDOUT;
    case IpcStatus::kDisconnected:
      return WSAECONNRESET;
    default:
      return WSAENOTCONN;
  }
}

// The table entries.

Socket MakeSocket(int, int, int) {
  ProxyState& st = P();
  if (st.sockets.size() >= kMaxProxySockets) return Fail(WSAEMFILE);
  IpcClientHooks hooks;
  hooks.on_complete = OnComplete;
  hooks.on_disconnect = Proxy_OnDisconnect;
  IpcConv conv = Ipc_Connect(ProxySockets_Service(), kProxyTopic, hooks);
  if (conv == 0) return Fail(WSAECONNREFUSED);
  Socket s = st.next;
  while (st.sockets.count(s)) {
    s = s + 1 >= PROXY_SOCKET + kProxySocketRange ? PROXY_SOCKET : s + 1;
  }
  st.next = s + 1 >= PROXY_SOCKET + kProxySocketRange ? PROXY_SOCKET : s + 1;
  ProxySocket ps;
  ps.socket = s;
  ps.conversation = conv;
  st.sockets[s] = std::move(ps);
  return s;
}

int Connect(Socket s, const NetSockAddrIn*, int) {
  ProxySocket* ps = Find(s);
  if (!ps) return Fail(WSAENOTSOCK);
  // A conversation that has ended cannot carry a connection; starting afresh would
  // leave a reader waiting for data that can never come.
  if (ps->conversation == 0) return Fail(WSAENOTCONN);
  Notify(*ps, NET_FD_CONNECT);
  ps->peer_closed = false;
  ps->receiving = false;
  ps->has_pending = false;
  ps->end_after_pending = false;
  ps->end_error = 0;
  ps->pending.clear();
  ps->pending_at = 0;
  return 0;
}

int Send(Socket s, std::span<const char> data, int) {
  ProxySocket* ps = Find(s);
  if (!ps) return Fail(WSAENOTSOCK);
  if (ps->conversation == 0) return Fail(WSAENOTCONN);
  std::size_t total = std::min<std::size_t>(data.size(), INT_MAX);
  std::size_t sent = 0;
  // One block carries at most 65,535 bytes; a longer send becomes several blocks.
  do {
    std::size_t n = std::min(total - sent, kProxyMaxBlockData);
    IpcStatus status =
        Ipc_Poke(ps->conversation, kProxyItem, kIpcFormatText,
                 Proxy_EncodeBlock(std::string_view(data.data() + sent, n)), kProxyPokeTimeout);
    if (status != IpcStatus::kOk) {
      if (sent > 0) break;  // report what went; the next send reports the failure
      return Fail(PokeFailure(status));
    }
    sent += n;
  } while (sent < total);
  Notify(*ps, NET_FD_WRITE);
  return static_cast<int>(sent);
}

int Recv(Socket s, std::span<char> buffer, int) {
  ProxySocket* ps = Find(s);
  if (!ps) return Fail(WSAENOTSOCK);
  if (!ps->has_pending) return Fail(WSAEWOULDBLOCK);
  std::size_t count = PendingCount(*ps);
  if (count == 0 && !ps->end_after_pending && ps->end_error != 0) {
    // A cut answer fails every read, so no reader takes it for a whole one.
    return Fail(ps->end_error);
  }
  std::size_t n = std::min<std::size_t>(buffer.size(), INT_MAX);
  if (n < count) {
    std::memcpy(buffer.data(), ps->pending.data() + ps->pending_at, n);
    ps->pending_at += n;
    Notify(*ps, NET_FD_READ);  // more is waiting
    return static_cast<int>(n);
  }
  if (count > 0) std::memcpy(buffer.data(), ps->pending.data() + ps->pending_at, count);
  ps->pending.clear();
  ps->pending_at = 0;
  ps->has_pending = false;
  if (count == 0) return 0;  // the end of data, answered once
  if (ps->end_after_pending) {
    ps->end_after_pending = false;
    ps->has_pending = true;  // the next recv answers the end
  } else if (ps->receiving && !IssueRequest(*ps)) {
    Disconnect(*ps, WSAECONNRESET);  // the bytes copied above are still this call's answer
  }
  return static_cast<int>(count);
}

int CloseSocket(Socket s) {
  auto it = P().sockets.find(s);
  if (it == P().sockets.end()) return Fail(WSAENOTSOCK);
  IpcConv conv = it->second.conversation;
  P().sockets.erase(it);
  if (conv != 0) {
    Ipc_Abandon(conv, 0);
    Ipc_Disconnect(conv);
  }
  return 0;
}

int AsyncSelect(Socket s, SocketWindow window, unsigned message, long events) {
  ProxySocket* ps = Find(s);
  if (!ps) return Fail(WSAENOTSOCK);
  ps->window = window;
  ps->message = message;
  ps->events = events;
  if (!ps->receiving && (events & NET_FD_READ) && !ps->peer_closed && ps->conversation != 0) {
    if (!IssueRequest(*ps)) {
      // The reader must not wait for data that cannot come: it sees the end.
      Disconnect(*ps, WSAECONNRESET);
      return Fail(WSAENOTCONN);
    }
    ps->receiving = true;
  }
  return 0;
}

int GetLastError() {
  return P().last_error;
}

int OwnSocketZero(Socket s) {
  return Find(s) ? 0 : Fail(WSAENOTSOCK);
}

int SetSockOpt(Socket s, int, int, std::span<const char>) {
  return OwnSocketZero(s);
}

int IoctlSocket(Socket s, long, std::uint32_t*) {
  return OwnSocketZero(s);
}

int Zero() {
  return 0;
}

int Unsupported() {
  return Fail(WSAEOPNOTSUPP);
}

Socket Accept(Socket, NetSockAddrIn*, int*) {
  return Unsupported();
}
int BindSocket(Socket, const NetSockAddrIn*, int) {
  return Unsupported();
}
int GetSockName(Socket, NetSockAddrIn*, int*) {
  return Unsupported();
}
int Listen(Socket, int) {
  return Unsupported();
}
int GetHostName(std::string*) {
  return Unsupported();
}
int Startup(std::uint16_t, WsaData*) {
  return -1;
}
std::uint16_t Zero16(std::uint16_t) {
  return 0;
}
std::uint32_t Zero32(std::uint32_t) {
  return 0;
}
std::uint32_t InetAddr(std::string_view) {
  return 0;
}
std::optional<HostEntry> GetHostByAddr(std::span<const char>, int) {
  return std::nullopt;
}
std::optional<HostEntry> GetHostByName(std::string_view) {
  return std::nullopt;
}
BlockingHook SetBlockingHook(BlockingHook) {
  return nullptr;
}
int CancelAsyncRequest(int) {
  return Unsupported();
}
int AsyncGetHostByName(SocketWindow, unsigned, std::string_view, HostEntry*) {
  return 0;
}

const SocketTable kProxy = {
    .accept = Accept,
    .bind = BindSocket,
    .closesocket = CloseSocket,
    .connect = Connect,
    .getsockname = GetSockName,
    .htons = Zero16,
    .htonl = Zero32,
    .inet_addr = InetAddr,
    .listen = Listen,
    .ntohs = Zero16,
    .recv = Recv,
    .send = Send,
    .socket = MakeSocket,
    .gethostbyaddr = GetHostByAddr,
    .gethostbyname = GetHostByName,
    .gethostname = GetHostName,
    .WSAStartup = Startup,
    .WSACleanup = Unsupported,
    .WSAGetLastError = GetLastError,
    .WSAIsBlocking = Zero,
    .WSACancelBlockingCall = Unsupported,
    .WSAUnhookBlockingHook = Unsupported,
    .WSASetBlockingHook = SetBlockingHook,
    .setsockopt = SetSockOpt,
    .ioctlsocket = IoctlSocket,
    .WSACancelAsyncRequest = CancelAsyncRequest,
    .WSAAsyncSelect = AsyncSelect,
    .WSAAsyncGetHostByName = AsyncGetHostByName,
};

}  // namespace

const SocketTable& ProxySockets_Table() {
  return kProxy;
}

void ProxySockets_SetService(std::string service) {
  OwnService() = std::move(service);
}

std::string ProxySockets_Service() {
  return OwnService().empty() ? Prefs().dde_proxy_server : OwnService();
}

void ProxySockets_CloseAll() {
  while (!P().sockets.empty())
    CloseSocket(P().sockets.begin()->first);
  P().last_error = 0;
  P().next = PROXY_SOCKET;
}

int ProxySockets_OpenCount() {
  return static_cast<int>(P().sockets.size());
}

IpcConv ProxySockets_Conversation(Socket s) {
  ProxySocket* ps = Find(s);
  return ps ? ps->conversation : 0;
}

void Proxy_OnData(IpcConv conv, std::string_view data) {
  ProxySocket* ps = FindByConversation(conv);
  if (!ps) return;  // a conversation that has ended or belongs to a closed socket
  auto bytes = Proxy_DecodeBlock(data);
  if (!bytes) {
    // Too short for its own length field: not data, the end of the connection.
    Disconnect(*ps, WSAECONNRESET);
    return;
  }
  if (std::optional<ProxyEnd> end = Proxy_BlockEnd(data)) {
    // The proxy server says how the answer ended. Bytes that come with a failure
    // are its own page for readers that know no notes: they are not the answer.
    if (*end == ProxyEnd::kComplete && !bytes->empty()) {
      if (!ps->has_pending) {
        ps->pending.clear();
        ps->pending_at = 0;
      }
      ps->pending.append(*bytes);
      ps->has_pending = true;
    }
    Disconnect(*ps, Proxy_EndError(*end));
    return;
  }
  if (!ps->has_pending) {
    ps->pending.clear();
    ps->pending_at = 0;
  }
  ps->pending.append(*bytes);
  ps->has_pending = true;
  Notify(*ps, NET_FD_READ);
}

void Proxy_OnDisconnect(IpcConv conv) {
  ProxySocket* ps = FindByConversation(conv);
  if (!ps) return;  // stale: it concerns no open socket
  // The conversation ended before the answer said it was complete.
  MarkEnded(*ps, WSAECONNRESET);
}

int Proxy_EndError(ProxyEnd end) {
  switch (end) {
    case ProxyEnd::kComplete:
      return 0;
    case ProxyEnd::kNoAddress:
      return WSAHOST_NOT_FOUND;
    case ProxyEnd::kLookupTimedOut:
      return WSATRY_AGAIN;
    case ProxyEnd::kCannotConnect:
      return WSAECONNREFUSED;
    case ProxyEnd::kCannotSend:
      return WSAECONNABORTED;
    case ProxyEnd::kNoDataInTime:
      return WSAETIMEDOUT;
    case ProxyEnd::kMalformed:
      return NET_EBADANSWER;
    case ProxyEnd::kTooLarge:
      return NET_ETOOLARGE;
    case ProxyEnd::kNoPassiveMode:
      return NET_ENOPASSIVE;
    case ProxyEnd::kClosed:
      break;
  }
  return WSAECONNRESET;
}

}  // namespace kv
