// The bound socket table, its binding and the forwarding functions; see
// socket_table.h.
//
// Net_Bind decides in this order:
//   1. The network is available unless it is disabled and proxy mode is off.
//   2. When enabled, the socket library is looked up by name ("sockets", or
//      "qkshim" when Use_QK_Shim is on). A missing library, or any of its 28
//      entries missing, makes the network unavailable; every entry is still looked
//      at, so that each missing one is found in one pass.
//   3. In proxy mode with the network available, the proxy emulation replaces
//      whatever the library supplied.
//   4. With the network unavailable, the stubs are bound.
//   5. When enabled and available, the library's start-up call is made; its
//      failure is reported (the network-initialisation message) and gives -1.
// Start-up reports the same message itself when the network is unavailable and was
// enabled.
#include "net/socket_table.h"

#include <array>
#include <map>

#include "core/error.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "net/direct_sockets.h"
#include "net/host_resolver.h"
#include "net/proxy_sockets.h"
#include "net/stub_sockets.h"

namespace kv {

namespace {

struct NetState {
  SocketTable table = StubSockets_Table();
  NetBinding binding = NetBinding::kNone;
  int available = 0;
  bool proxy_mode = false;
  WsaData startup;
  std::map<std::string, SocketTable, std::less<>> libraries;
  bool builtin_registered = false;
};

NetState& N() {
  static NetState state;
  if (!state.builtin_registered) {
    state.builtin_registered = true;
    state.libraries[kDefaultSocketLibrary] = DirectSockets_Table();
  }
  return state;
}

// Whether each entry of a table is there, in table order.
std::array<bool, 28> Present(const SocketTable& t) {
  return {t.accept != nullptr,
          t.bind != nullptr,
          t.closesocket != nullptr,
          t.connect != nullptr,
          t.getsockname != nullptr,
          t.htons != nullptr,
          t.htonl != nullptr,
          t.inet_addr != nullptr,
          t.listen != nullptr,
          t.ntohs != nullptr,
          t.recv != nullptr,
          t.send != nullptr,
          t.socket != nullptr,
          t.gethostbyaddr != nullptr,
          t.gethostbyname != nullptr,
          t.gethostname != nullptr,
          t.WSAStartup != nullptr,
          t.WSACleanup != nullptr,
          t.WSAGetLastError != nullptr,
          t.WSAIsBlocking != nullptr,
          t.WSACancelBlockingCall != nullptr,
          t.WSAUnhookBlockingHook != nullptr,
          t.WSASetBlockingHook != nullptr,
          t.setsockopt != nullptr,
          t.ioctlsocket != nullptr,
          t.WSACancelAsyncRequest != nullptr,
          t.WSAAsyncSelect != nullptr,
          t.WSAAsyncGetHostByName != nullptr};
}

}  // namespace

int Net_Bind(int enabled, int proxy_mode) {
  NetState& n = N();
  n.proxy_mode = proxy_mode != 0;
  n.available = 1;
  if (!enabled && !proxy_mode) n.available = 0;

  SocketTable library{};
  if (enabled && n.available) {
    auto it = n.libraries.find(Prefs().use_qk_shim ? kShimSocketLibrary : kDefaultSocketLibrary);
    if (it == n.libraries.end()) {
      n.available = 0;
    } else {
      library = it->second;
      for (bool present : Present(library)) {
        if (!present) n.available = 0;
      }
    }
  }
  if (n.available) {
    n.table = library;
    n.binding = NetBinding::kDirect;
  }
  if (n.proxy_mode && n.available) {
    n.table = ProxySockets_Table();
    n.binding = NetBinding::kProxy;
  }
  if (!n.available) {
    n.table = StubSockets_Table();
    n.binding = NetBinding::kStubs;
  }
  if (!enabled || !n.available) return 0;
  if (n.table.WSAStartup(0x0101, &n.startup) != 0) {
    Error_Report(nullptr, kMsgNetworkInit);
    return -1;
  }
  return 0;
}

int Net_Unbind() {
  NetState& n = N();
  int result = 0;
  if (n.available && n.binding == NetBinding::kDirect) result = n.table.WSACleanup();
  // Nothing of the binding may outlive it: its sockets, conversations and look-ups.
  DirectSockets_CloseAll();
  ProxySockets_CloseAll();
  Resolver_CancelAll();
  n.table = StubSockets_Table();
  n.binding = NetBinding::kNone;
  n.available = 0;
  n.proxy_mode = false;
  return result;
}

int Net_IsAvailable() {
  return N().available;
}

bool Net_IsProxyMode() {
  return N().binding == NetBinding::kProxy;
}

NetBinding Net_CurrentBinding() {
  return N().binding;
}

void Net_BindTable(const SocketTable& table, NetBinding as) {
  NetState& n = N();
  n.table = table;
  n.binding = as;
  n.available = 1;
  n.proxy_mode = as == NetBinding::kProxy;
}

void Net_RegisterLibrary(std::string_view name, const SocketTable& table) {
  N().libraries[std::string(name)] = table;
}

void Net_UnregisterLibrary(std::string_view name) {
  auto& libs = N().libraries;
  auto it = libs.find(name);
  if (it != libs.end()) libs.erase(it);
}

// The forwarding functions. The three conversions are called through parentheses:
// the C library may define their names as macros.
Socket Sock_Accept(Socket s, NetSockAddrIn* addr, int* addrlen) {
  return N().table.accept(s, addr, addrlen);
}
int Sock_Bind(Socket s, const NetSockAddrIn* addr, int addrlen) {
  return N().table.bind(s, addr, addrlen);
}
int Sock_CloseSocket(Socket s) {
  return N().table.closesocket(s);
}
int Sock_Connect(Socket s, const NetSockAddrIn* addr, int addrlen) {
  return N().table.connect(s, addr, addrlen);
}
int Sock_GetSockName(Socket s, NetSockAddrIn* addr, int* addrlen) {
  return N().table.getsockname(s, addr, addrlen);
}
std::uint16_t Sock_Htons(std::uint16_t v) {
  return (N().table.htons)(v);
}
std::uint32_t Sock_Htonl(std::uint32_t v) {
  return (N().table.htonl)(v);
}
std::uint32_t Sock_InetAddr(std::string_view text) {
  return N().table.inet_addr(text);
}
int Sock_Listen(Socket s, int backlog) {
  return N().table.listen(s, backlog);
}
std::uint16_t Sock_Ntohs(std::uint16_t v) {
  return (N().table.ntohs)(v);
}
int Sock_Recv(Socket s, std::span<char> buffer, int flags) {
  return N().table.recv(s, buffer, flags);
}
int Sock_Send(Socket s, std::span<const char> data, int flags) {
  return N().table.send(s, data, flags);
}
Socket Sock_Socket(int af, int type, int protocol) {
  return N().table.socket(af, type, protocol);
}
std::optional<HostEntry> Sock_GetHostByAddr(std::span<const char> addr, int type) {
  return N().table.gethostbyaddr(addr, type);
}
std::optional<HostEntry> Sock_GetHostByName(std::string_view name) {
  return N().table.gethostbyname(name);
}
int Sock_GetHostName(std::string* name) {
  return N().table.gethostname(name);
}
int Sock_Startup(std::uint16_t version, WsaData* data) {
  return N().table.WSAStartup(version, data);
}
int Sock_Cleanup() {
  return N().table.WSACleanup();
}
int Sock_GetLastError() {
  return N().table.WSAGetLastError();
}
int Sock_IsBlocking() {
  return N().table.WSAIsBlocking();
}
int Sock_CancelBlockingCall() {
  return N().table.WSACancelBlockingCall();
}
int Sock_UnhookBlockingHook() {
  return N().table.WSAUnhookBlockingHook();
}
BlockingHook Sock_SetBlockingHook(BlockingHook hook) {
  return N().table.WSASetBlockingHook(hook);
}
int Sock_SetSockOpt(Socket s, int level, int optname, std::span<const char> value) {
  return N().table.setsockopt(s, level, optname, value);
}
int Sock_IoctlSocket(Socket s, long cmd, std::uint32_t* arg) {
  return N().table.ioctlsocket(s, cmd, arg);
}
int Sock_CancelAsyncRequest(int handle) {
  return N().table.WSACancelAsyncRequest(handle);
}
int Sock_AsyncSelect(Socket s, SocketWindow window, unsigned message, long events) {
  return N().table.WSAAsyncSelect(s, window, message, events);
}
int Sock_AsyncGetHostByName(SocketWindow window, unsigned message, std::string_view name,
                            HostEntry* answer) {
  return N().table.WSAAsyncGetHostByName(window, message, name, answer);
}

}  // namespace kv
