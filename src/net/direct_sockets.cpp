// The direct binding on POSIX sockets; see direct_sockets.h.
#include "net/direct_sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>

#include "net/host_resolver.h"
#include "net/wsa_errors.h"

namespace kv {

namespace {

// Handles run from kFirstHandle to kLastHandle and then wrap, so 0 is never handed out.
// kMaxSockets caps the table far below that range, so a free handle always exists, and Startup
// reports it as max_sockets.
constexpr Socket kFirstHandle = 1;
constexpr Socket kLastHandle = 30000;
constexpr std::size_t kMaxSockets = 1024;

// One table entry per handle, owning its descriptor. The armed flags make each event post at most
// once; the call that consumes the event (Recv, Send, Accept, AsyncSelect) sets its flag again.
struct DirectSocket {
  int fd = -1;
  platform::WatchId watch = 0;
  SocketWindow window = 0;
  unsigned message = 0;
  long events = 0;
  // Set by Connect on EINPROGRESS and cleared by OnReady when the descriptor turns writable; while
  // it is set, only write readiness is watched.
  bool connecting = false;  // a non-blocking connect is under way
  bool connected = false;
  bool listening = false;
  // Each event is posted once and armed again by the call that consumes it.
  bool read_armed = true;
  bool write_armed = true;
  bool connect_armed = true;
  bool close_armed = true;
  bool accept_armed = true;
  // Set when a peek finds bytes and cleared by Recv. While it is set, NET_FD_CLOSE is not watched,
  // so unread data does not keep waking the loop after NET_FD_READ has gone out.
  bool data_seen = false;  // data is waiting and was reported; nothing to watch for
  bool end_seen = false;   // the peer's end (or an error) was reported
};

// State shared by the whole binding: the handle map, where the next handle search starts, the code
// GetLastError returns, and the blocking hook, which is only stored and handed back.
struct DirectState {
  std::map<Socket, DirectSocket> sockets;
  Socket next = kFirstHandle;
  int last_error = 0;
  BlockingHook hook = nullptr;
};

// A function-local static, so the state is built on first use.
DirectState& D() {
  static DirectState state;
  return state;
}

// Records the code for GetLastError and returns -1, so callers can write `return Fail(...)`; a
// Socket return gets -1 too.
int Fail(int wsa_error) {
  D().last_error = wsa_error;
  return -1;
}

int FailErrno() {
  return Fail(Net_ErrnoToWsa(errno));
}

DirectSocket* Find(Socket s) {
  auto it = D().sockets.find(s);
  return it == D().sockets.end() ? nullptr : &it->second;
}

// Posts nothing when no message is set or the event was not requested. The message carries the
// handle (not the descriptor) and the event packed with its error by Net_MakeSelectReply.
void Post(Socket s, const DirectSocket& d, long event, int error) {
  if (d.message == 0 || (d.events & event) == 0) return;
  platform::eventLoop().post(
      d.window, platform::Message{d.message, static_cast<std::uintptr_t>(s),
                                  static_cast<std::intptr_t>(Net_MakeSelectReply(event, error))});
}

// Which readiness the descriptor is watched for, from what is asked and armed.
void UpdateWatch(DirectSocket& d) {
  // Example: a connected socket asking READ|CLOSE after NET_FD_READ went out and before any recv
  // has read_armed false and data_seen true, so neither condition holds and kFdRead is not
  // watched.
  unsigned want = 0;
  if (d.message != 0 && d.events != 0) {
    if (d.connecting) {
      want |= platform::kFdWrite;  // completion shows as writable
    } else if (d.listening) {
      if ((d.events & NET_FD_ACCEPT) && d.accept_armed) want |= platform::kFdRead;
    } else if (d.connected) {
      bool read = (d.events & NET_FD_READ) && d.read_armed && !d.end_seen;
      bool close = (d.events & NET_FD_CLOSE) && d.close_armed && !d.data_seen && !d.end_seen;
      if (read || close) want |= platform::kFdRead;
      if ((d.events & NET_FD_WRITE) && d.write_armed) want |= platform::kFdWrite;
    }
  }
  // Runs after every state change so the loop watches exactly what can still be posted; a mask of
  // 0 pauses the watch without removing it.
  platform::eventLoop().setWatchEvents(d.watch, want);
}

// The event loop's callback. It looks the handle up again, so a socket closed since the watch
// fired is ignored.
void OnReady(Socket s, unsigned ready) {
  DirectSocket* d = Find(s);
  if (!d) return;
  if (d->connecting) {
    int err = 0;
    socklen_t len = sizeof err;
    // SO_ERROR holds the outcome of the non-blocking connect; if getsockopt itself fails, its
    // errno is used as the error.
    if (::getsockopt(d->fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    d->connecting = false;
    d->connected = err == 0;
    // The connect result is posted only once. On error connected stays false, so the next
    // UpdateWatch finds no state to watch and the descriptor goes quiet.
    if (d->connect_armed) {
      d->connect_armed = false;
      Post(s, *d, NET_FD_CONNECT, Net_ErrnoToWsa(err));
    }
    UpdateWatch(*d);
    return;
  }
  if (d->listening) {
    if ((ready & platform::kFdRead) && d->accept_armed) {
      d->accept_armed = false;
      Post(s, *d, NET_FD_ACCEPT, 0);
    }
    UpdateWatch(*d);
    return;
  }
  if (ready & platform::kFdRead) {
    char c;
    // Peeking one byte without waiting tells waiting data from the peer's end, and consumes
    // nothing the reader will ask for.
    ssize_t n = ::recv(d->fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
      d->data_seen = true;
      if (d->read_armed && (d->events & NET_FD_READ)) {
        d->read_armed = false;
        Post(s, *d, NET_FD_READ, 0);
      }
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      int error = n == 0 ? 0 : Net_ErrnoToWsa(errno);
      d->end_seen = true;
      // When CLOSE was requested it is posted once, and close_armed is cleared either way;
      // otherwise the end goes out as NET_FD_READ, so the reader's recv sees the 0 or the error.
      if (d->events & NET_FD_CLOSE) {
        if (d->close_armed) Post(s, *d, NET_FD_CLOSE, error);
        d->close_armed = false;
      } else if (d->read_armed) {
        // Asked only for data: the reader must still learn of the end, from recv.
        Post(s, *d, NET_FD_READ, error);
        d->read_armed = false;
      }
    }
  }
  // Write readiness is posted only while armed; Send arms it again after a send that would block.
  if ((ready & platform::kFdWrite) && d->write_armed && (d->events & NET_FD_WRITE)) {
    d->write_armed = false;
    Post(s, *d, NET_FD_WRITE, 0);
  }
  UpdateWatch(*d);
}

// Takes ownership of fd; when the table is full the descriptor is closed and -1 comes back. The
// watch starts with an empty mask until AsyncSelect, Connect or Listen asks for events.
Socket Adopt(int fd, bool connected) {
  DirectState& st = D();
  if (st.sockets.size() >= kMaxSockets) {
    ::close(fd);
    return Fail(WSAEMFILE);
  }
  // The next free handle after the last one given, so that a closed socket's
  // number (and any event still on its way for it) is not met again soon.
  Socket s = st.next;
  // Skips handles still in use, wrapping from kLastHandle to kFirstHandle; for example, with next
  // at 30000 and 30000 taken, the search goes on from 1.
  while (st.sockets.count(s)) {
    s = s >= kLastHandle ? kFirstHandle : s + 1;
  }
  // The next search starts just past the handle given, wrapping the same way.
  st.next = s >= kLastHandle ? kFirstHandle : s + 1;
  DirectSocket d;
  d.fd = fd;
  d.connected = connected;
  // The callback captures the handle rather than the entry, so it goes through Find and cannot
  // touch an erased socket.
  d.watch = platform::eventLoop().watchFd(fd, 0, [s](int, unsigned ready) { OnReady(s, ready); });
  st.sockets[s] = d;
  return s;
}

// `Fail(...), false` records the code and yields false. Port and address are copied unchanged,
// since both fields are already in network order.
bool ToSockaddr(const NetSockAddrIn* addr, int len, sockaddr_in* out) {
  if (!addr || len < static_cast<int>(sizeof(NetSockAddrIn))) return Fail(WSAEFAULT), false;
  if (addr->family != NET_AF_INET) return Fail(WSAEAFNOSUPPORT), false;
  *out = sockaddr_in{};
  out->sin_family = AF_INET;
  out->sin_port = addr->port;
  out->sin_addr.s_addr = addr->addr;
  return true;
}

// Writes nothing when the output is missing or too small; otherwise fills the classic form and
// sets *len to its size.
void FromSockaddr(const sockaddr_in& in, NetSockAddrIn* addr, int* len) {
  if (!addr || !len || *len < static_cast<int>(sizeof(NetSockAddrIn))) return;
  *addr = NetSockAddrIn{};
  addr->port = in.sin_port;
  addr->addr = in.sin_addr.s_addr;
  *len = sizeof(NetSockAddrIn);
}

// Returns fcntl's result, so -1 with errno set on failure.
int SetBlocking(int fd, bool blocking) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return ::fcntl(fd, F_SETFL, flags);
}

// Keeps a length inside the int that Recv and Send return, so a larger buffer is simply read or
// sent in part.
int ClampLength(std::size_t n) {
  return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

// The table entries.

Socket Accept(Socket s, NetSockAddrIn* addr, int* addrlen) {
  DirectSocket* d = Find(s);
  if (!d) return Fail(WSAENOTSOCK);
  sockaddr_in in{};
  socklen_t len = sizeof in;
  int fd = ::accept4(d->fd, reinterpret_cast<sockaddr*>(&in), &len, SOCK_CLOEXEC);
  // Accept is armed again before the result is checked, so the next pending connection is posted
  // even when this accept failed.
  d->accept_armed = true;
  UpdateWatch(*d);
  if (fd < 0) return FailErrno();
  // The new socket is non-blocking when the listening one is.
  int flags = ::fcntl(d->fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK)) SetBlocking(fd, false);
  FromSockaddr(in, addr, addrlen);
  // Adopt can still fail on a full table, after the peer address has already been written out.
  return Adopt(fd, true);
}

int BindSocket(Socket s, const NetSockAddrIn* addr, int addrlen) {
  DirectSocket* d = Find(s);
  if (!d) return Fail(WSAENOTSOCK);
  sockaddr_in in;
  if (!ToSockaddr(addr, addrlen, &in)) return -1;
  if (::bind(d->fd, reinterpret_cast<sockaddr*>(&in), sizeof in) != 0) return FailErrno();
  return 0;
}

int CloseSocket(Socket s) {
  auto it = D().sockets.find(s);
  if (it == D().sockets.end()) return Fail(WSAENOTSOCK);
  // The watch goes before the descriptor is closed, so the loop never watches a closed (or reused)
  // number; erase also invalidates any DirectSocket pointer taken earlier.
  platform::eventLoop().unwatchFd(it->second.watch);
  ::close(it->second.fd);
  D().sockets.erase(it);
  return 0;
}

// The family of an address given where the classic one goes: it comes first in
// both kinds.
int FamilyOf(const NetSockAddrIn* addr, int len) {
  // Reads only the leading two bytes through memcpy, valid for both address kinds. -1 for a null
  // or short address sends Connect down the IPv4 path, where ToSockaddr fails with WSAEFAULT.
  std::uint16_t family = 0;
  if (!addr || len < static_cast<int>(sizeof family)) return -1;
  std::memcpy(&family, addr, sizeof family);
  return family;
}

// An IPv6 address, whose length must say it is whole.
bool ToSockaddr6(const NetSockAddrIn* addr, int len, sockaddr_in6* out) {
  // The address is non-null here because FamilyOf already checked it. memcpy reads the larger
  // struct without treating the classic type as it.
  if (len < static_cast<int>(sizeof(NetSockAddrIn6))) return Fail(WSAEFAULT), false;
  NetSockAddrIn6 in6;
  std::memcpy(static_cast<void*>(&in6), addr, sizeof in6);
  *out = sockaddr_in6{};
  out->sin6_family = AF_INET6;
  out->sin6_port = in6.port;
  out->sin6_flowinfo = in6.flow_info;
  std::memcpy(&out->sin6_addr, in6.addr.data(), in6.addr.size());
  out->sin6_scope_id = in6.scope_id;
  return true;
}

int Connect(Socket s, const NetSockAddrIn* addr, int addrlen) {
  DirectSocket* d = Find(s);
  if (!d) return Fail(WSAENOTSOCK);
  sockaddr_storage peer{};
  socklen_t peer_length = 0;
  sockaddr_in6 in6;
  sockaddr_in in;
  // Both kinds are copied into one sockaddr_storage so a single connect call serves them, with the
  // matching length.
  if (FamilyOf(addr, addrlen) == NET_AF_INET6) {
    if (!ToSockaddr6(addr, addrlen, &in6)) return -1;
    std::memcpy(&peer, &in6, sizeof in6);
    peer_length = sizeof in6;
  } else {
    if (!ToSockaddr(addr, addrlen, &in)) return -1;
    std::memcpy(&peer, &in, sizeof in);
    peer_length = sizeof in;
  }
  // An immediate success posts NET_FD_CONNECT at once and disarms it, so OnReady never posts a
  // second one.
  if (::connect(d->fd, reinterpret_cast<sockaddr*>(&peer), peer_length) == 0) {
    d->connected = true;
    d->connect_armed = false;
    Post(s, *d, NET_FD_CONNECT, 0);
    UpdateWatch(*d);
    return 0;
  }
  int err = errno;
  // An in-progress connect still returns -1 with the mapped error; its outcome arrives later from
  // OnReady as NET_FD_CONNECT.
  if (err == EINPROGRESS) {
    d->connecting = true;
    d->connect_armed = true;
    UpdateWatch(*d);
  }
  return Fail(Net_ErrnoToWsa(err));
}

int GetSockName(Socket s, NetSockAddrIn* addr, int* addrlen) {
  DirectSocket* d = Find(s);
  if (!d) return Fail(WSAENOTSOCK);
  // Only the classic IPv4 form is filled, so the caller's buffer must hold a whole NetSockAddrIn.
  if (!addr || !addrlen || *addrlen < static_cast<int>(sizeof(NetSockAddrIn))) {
    return Fail(WSAEFAULT);
  }
  sockaddr_in in{};
  socklen_t len = sizeof in;
  if (::getsockname(d->fd, reinterpret_cast<sockaddr*>(&in), &len) != 0) return FailErrno();
  FromSockaddr(in, addr, addrlen);
  return 0;
}

std::uint16_t Htons(std::uint16_t v) {
  if constexpr (std::endian::native == std::endian::big) return v;
  // Swapping the two bytes is its own inverse, so the table also uses this function for ntohs; for
  // example, 0x1F90 becomes 0x901F on a little-endian host.
  return static_cast<std::uint16_t>(v >> 8 | v << 8);
}

std::uint32_t Htonl(std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::big) return v;
  return __builtin_bswap32(v);
}

std::uint32_t InetAddr(std::string_view text) {
  // A failed parse gives NET_INADDR_NONE.
  return Net_ParseInetAddr(text).value_or(NET_INADDR_NONE);
}

int Listen(Socket s, int backlog) {
  DirectSocket* d = Find(s);
  if (!d) return Fail(WSAENOTSOCK);
  if (::listen(d->fd, backlog) != 0) return FailErrno();
  // Marked after listen succeeds, so UpdateWatch switches to watching for pending connections.
  d->listening = true;
  UpdateWatch(*d);
  return 0;
}

int Recv(Socket s, std::span<char> buffer, int flags) {
  DirectSocket* d = Find(s);
  if (!d) return Fail(WSAENOTSOCK);
  // The only flag honoured is peek. errno is saved before UpdateWatch, which could change it.
  ssize_t n = ::recv(d->fd, buffer.data(), static_cast<std::size_t>(ClampLength(buffer.size())),
                     (flags & NET_MSG_PEEK) ? MSG_PEEK : 0);
  int err = errno;
  // Every call, even a failed one, arms READ again and clears data_seen, so data left unread (or
  // arriving later) is posted again.
  d->read_armed = true;
  d->data_seen = false;
  UpdateWatch(*d);
  if (n < 0) return Fail(Net_ErrnoToWsa(err));
  return static_cast<int>(n);
}

int Send(Socket s, std::span<const char> data, int) {
  DirectSocket* d = Find(s);
  if (!d) return Fail(WSAENOTSOCK);
  ssize_t n =
      ::send(d->fd, data.data(), static_cast<std::size_t>(ClampLength(data.size())), MSG_NOSIGNAL);
  if (n >= 0) return static_cast<int>(n);
  int err = errno;
  // Only a send that would block arms NET_FD_WRITE again, so the sender learns when there is room.
  if (err == EAGAIN || err == EWOULDBLOCK) {
    d->write_armed = true;  // tell the sender when there is room again
    UpdateWatch(*d);
  }
  return Fail(Net_ErrnoToWsa(err));
}

Socket MakeSocket(int af, int type, int protocol) {
  if (af != NET_AF_INET && af != NET_AF_INET6) return Fail(WSAEAFNOSUPPORT);
  // Only the stream type and one datagram type map to a native kind; anything else fails with
  // WSAEPROTOTYPE.
  int kind = type == NET_SOCK_STREAM ? SOCK_STREAM : type == 2 ? SOCK_DGRAM : -1;
  if (kind < 0) return Fail(WSAEPROTOTYPE);
  // Protocol 0 means the kind's default; any other value must match it.
  if (protocol != 0 && protocol != (kind == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP)) {
    return Fail(WSAEPROTONOSUPPORT);
  }
  // New sockets start out blocking; AsyncSelect or FIONBIO makes them non-blocking.
  int fd = ::socket(af == NET_AF_INET6 ? AF_INET6 : AF_INET, kind | SOCK_CLOEXEC, 0);
  if (fd < 0) return FailErrno();
  return Adopt(fd, false);
}

std::optional<HostEntry> GetHostByAddr(std::span<const char> addr, int type) {
  // Only a 4-byte IPv4 address is looked up. NI_NAMEREQD makes the look-up fail when no name
  // exists, instead of returning the numeric text.
  if (type != NET_AF_INET || addr.size() != 4) {
    Fail(WSAEAFNOSUPPORT);
    return std::nullopt;
  }
  sockaddr_in in{};
  in.sin_family = AF_INET;
  std::memcpy(&in.sin_addr.s_addr, addr.data(), 4);
  char host[NI_MAXHOST];
  int rc = ::getnameinfo(reinterpret_cast<sockaddr*>(&in), sizeof in, host, sizeof host, nullptr, 0,
                         NI_NAMEREQD);
  if (rc != 0) {
    Fail(Net_LookupErrorToWsa(rc));
    return std::nullopt;
  }
  return HostEntry{host, {in.sin_addr.s_addr}};
}

std::optional<HostEntry> GetHostByName(std::string_view name) {
  int error = 0;
  // A look-up that waits for its answer, through the resolver; its error code becomes the last
  // error.
  auto entry = Resolver_LookupNow(name, &error);
  if (!entry) Fail(error);
  return entry;
}

int GetHostName(std::string* name) {
  char buf[HOST_NAME_MAX + 1] = {};
  if (!name) return Fail(WSAEFAULT);
  // Passing one byte less than the buffer keeps the zero at the end even when the name is cut
  // short.
  if (::gethostname(buf, sizeof buf - 1) != 0) return FailErrno();
  *name = buf;
  return 0;
}

int Startup(std::uint16_t version, WsaData* data) {
  // Version 1.1 and later are served; the low byte is the major number.
  if ((version & 0xff) < 1) return WSAVERNOTSUPPORTED;
  // The details are filled only when the caller gave somewhere to put them; the return value is an
  // error code, not -1 through Fail.
  if (data) {
    data->version = 0x0101;
    data->high_version = 0x0101;
    data->description = "Kestravon POSIX sockets";
    data->system_status = "Running";
    data->max_sockets = kMaxSockets;
  }
  return 0;
}

int Cleanup() {
  return 0;
}

int GetLastError() {
  // Successful calls never clear the code, so it reflects the last failure.
  return D().last_error;
}

int IsBlocking() {
  return 0;
}

int CancelBlockingCall() {
  return Fail(WSAEINVAL);  // nothing ever blocks in this binding's sense
}

int UnhookBlockingHook() {
  // The hook is only stored; nothing in this binding calls it.
  D().hook = nullptr;
  return 0;
}

BlockingHook SetBlockingHook(BlockingHook hook) {
  BlockingHook previous = D().hook;
  D().hook = hook;
  return previous;
}

int SetSockOpt(Socket s, int level, int optname, std::span<const char> value) {
  DirectSocket* d = Find(s);
  if (!d) return Fail(WSAENOTSOCK);
  // Linger arrives as two 16-bit fields; every other supported option is one 4-byte integer, and
  // any option not mapped below fails with WSAENOPROTOOPT.
  if (level == NET_SOL_SOCKET && optname == NET_SO_LINGER) {
    // Two 16-bit fields: on/off and seconds.
    if (value.size() < 4) return Fail(WSAEFAULT);
    std::uint16_t on, secs;
    std::memcpy(&on, value.data(), 2);
    std::memcpy(&secs, value.data() + 2, 2);
    linger l{on != 0, secs};
    if (::setsockopt(d->fd, SOL_SOCKET, SO_LINGER, &l, sizeof l) != 0) return FailErrno();
    return 0;
  }
  int native_level = -1, native_name = -1;
  if (level == NET_SOL_SOCKET && optname == NET_SO_REUSEADDR) {
    native_level = SOL_SOCKET;
    native_name = SO_REUSEADDR;
  } else if (level == NET_SOL_SOCKET && optname == 0x0008) {
    native_level = SOL_SOCKET;
    native_name = SO_KEEPALIVE;
  } else if (level == NET_IPPROTO_TCP && optname == 0x0001) {
    native_level = IPPROTO_TCP;
    native_name = TCP_NODELAY;
  } else {
    return Fail(WSAENOPROTOOPT);
  }
  if (value.size() < 4) return Fail(WSAEFAULT);
  int on;
  // The value is copied out with memcpy, so the caller's buffer need not be aligned.
  std::memcpy(&on, value.data(), 4);
  if (::setsockopt(d->fd, native_level, native_name, &on, sizeof on) != 0) return FailErrno();
  return 0;
}

int IoctlSocket(Socket s, long cmd, std::uint32_t* arg) {
  DirectSocket* d = Find(s);
  if (!d) return Fail(WSAENOTSOCK);
  if (!arg) return Fail(WSAEFAULT);
  if (cmd == NET_FIONBIO) {
    // A nonzero *arg asks for non-blocking mode.
    if (SetBlocking(d->fd, *arg == 0) != 0) return FailErrno();
    return 0;
  }
  if (cmd == NET_FIONREAD) {
    int n = 0;
    // FIONREAD reports how many bytes can be read now.
    if (::ioctl(d->fd, FIONREAD, &n) != 0) return FailErrno();
    *arg = static_cast<std::uint32_t>(n);
    return 0;
  }
  return Fail(WSAEINVAL);
}

int CancelAsyncRequest(int handle) {
  return Resolver_Cancel(handle) ? 0 : Fail(WSAEINVAL);
}

int AsyncSelect(Socket s, SocketWindow window, unsigned message, long events) {
  DirectSocket* d = Find(s);
  if (!d) return Fail(WSAENOTSOCK);
  // Notifications imply a non-blocking socket.
  if (message != 0 && events != 0 && SetBlocking(d->fd, false) != 0) return FailErrno();
  d->window = window;
  d->message = message;
  d->events = events;
  // Every event is armed and the seen flags are cleared, so a condition that already holds is
  // reported again.
  d->read_armed = d->write_armed = d->close_armed = d->accept_armed = d->connect_armed = true;
  d->data_seen = d->end_seen = false;
  UpdateWatch(*d);
  return 0;
}

int AsyncGetHostByName(SocketWindow window, unsigned message, std::string_view name,
                       HostEntry* answer) {
  int error = 0;
  int handle = Resolver_Start(window, message, name, answer, &error);
  // Handle 0 means the look-up never started; the resolver's error becomes the last error.
  if (handle == 0) Fail(error);
  return handle;
}

// The table of entry points this binding hands out; ntohs shares Htons.
const SocketTable kDirect = {
    .accept = Accept,
    .bind = BindSocket,
    .closesocket = CloseSocket,
    .connect = Connect,
    .getsockname = GetSockName,
    .htons = Htons,
    .htonl = Htonl,
    .inet_addr = InetAddr,
    .listen = Listen,
    .ntohs = Htons,
    .recv = Recv,
    .send = Send,
    .socket = MakeSocket,
    .gethostbyaddr = GetHostByAddr,
    .gethostbyname = GetHostByName,
    .gethostname = GetHostName,
    .WSAStartup = Startup,
    .WSACleanup = Cleanup,
    .WSAGetLastError = GetLastError,
    .WSAIsBlocking = IsBlocking,
    .WSACancelBlockingCall = CancelBlockingCall,
    .WSAUnhookBlockingHook = UnhookBlockingHook,
    .WSASetBlockingHook = SetBlockingHook,
    .setsockopt = SetSockOpt,
    .ioctlsocket = IoctlSocket,
    .WSACancelAsyncRequest = CancelAsyncRequest,
    .WSAAsyncSelect = AsyncSelect,
    .WSAAsyncGetHostByName = AsyncGetHostByName,
};

// One part of a numeric address: decimal, octal with a leading 0, or hex with 0x.
std::optional<std::uint64_t> ParsePart(std::string_view part) {
  // An empty part, as in "1..2" or "1.2.", makes the whole address invalid.
  if (part.empty()) return std::nullopt;
  int base = 10;
  if (part.size() > 1 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16;
    part.remove_prefix(2);
    if (part.empty()) return std::uint64_t{0};  // "0x" alone is 0, as it always was
  } else if (part.size() > 1 && part[0] == '0') {
    base = 8;
    part.remove_prefix(1);
  }
  std::uint64_t v = 0;
  for (char c : part) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    // This catches 8 and 9 in octal, for example "09".
    if (digit >= base) return std::nullopt;
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    // Checking after each digit keeps v bounded; "4294967296" fails on its last digit.
    if (v > 0xffffffffull) return std::nullopt;
  }
  return v;
}

}  // namespace

std::optional<std::array<std::uint8_t, 16>> Net_ParseInet6Addr(std::string_view text) {
  // inet_pton reads exactly the text forms of RFC 4291 (and nothing after them).
  if (text.empty() || text.size() > 45 || text.find('\0') != std::string_view::npos)
    return std::nullopt;
  const std::string copy(text);
  std::array<std::uint8_t, 16> bytes{};
  if (::inet_pton(AF_INET6, copy.c_str(), bytes.data()) != 1) return std::nullopt;
  return bytes;
}

std::optional<std::uint32_t> Net_ParseInetAddr(std::string_view text) {
  std::uint64_t parts[4];
  std::size_t count = 0;
  while (true) {
    std::size_t dot = text.find('.');
    auto part = ParsePart(text.substr(0, dot));
    // A fifth part is rejected only after it parses, so "1.2.3.4.5" fails here and "1.2.3.4."
    // fails on its empty part.
    if (!part || count == 4) return std::nullopt;
    parts[count++] = *part;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  // All parts but the last are single bytes; the last fills what is left.
  std::uint64_t value = 0;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (parts[i] > 0xff) return std::nullopt;
    // Example "10.1": the parts are 10 and 1, so value = 10 << 24 and, with last_max 0xffffff, the
    // result is 0x0A000001 before the byte swap.
    value |= parts[i] << (8 * (3 - i));
  }
  // The last part may fill every byte the earlier parts left: 0xffffffff for one part, down to
  // 0xff for four.
  std::uint64_t last_max = 0xffffffffull >> (8 * (count - 1));
  if (parts[count - 1] > last_max) return std::nullopt;
  value |= parts[count - 1];
  // The value is built in host order, then converted to network order.
  return Htonl(static_cast<std::uint32_t>(value));
}

const SocketTable& DirectSockets_Table() {
  return kDirect;
}

void DirectSockets_CloseAll() {
  // CloseSocket erases each entry, so the loop ends once the map is empty; the last error is reset
  // too.
  while (!D().sockets.empty())
    CloseSocket(D().sockets.begin()->first);
  D().last_error = 0;
}

int DirectSockets_OpenCount() {
  return static_cast<int>(D().sockets.size());
}

}  // namespace kv
