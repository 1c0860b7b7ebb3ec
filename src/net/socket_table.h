// The socket table: every socket operation of the program goes through it.
//
// The table has 28 entries with the meanings of the classic socket library of
// version 1.1 (in the order below), and start-up binds it once, in one of three
// ways: direct (POSIX non-blocking sockets, direct_sockets.h), the proxy emulation
// that carries each connection over an IPC conversation with kestravon-proxy
// (proxy_sockets.h), or stubs that fail at once (stub_sockets.h). The rest of the
// program calls the Sock_* forwarding functions and runs unchanged in all three.
//
// Sockets are small positive integers from the binding's own table, never 0 (which
// callers use for "no socket") and never -1 (failure). Readiness is reported as
// messages to an event-loop target (the hidden window): wParam the socket, lParam
// the event in the low 16 bits and an error code in the high 16 bits. Each event is
// reported once and re-armed by the call that consumes it (recv for NET_FD_READ, a
// send that would block for NET_FD_WRITE).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_loop.h"

namespace kv {

using Socket = int;
using SocketWindow = platform::TargetId;  // where readiness messages go

inline constexpr Socket NET_INVALID_SOCKET = -1;
inline constexpr int NET_SOCKET_ERROR = -1;

// Event bits of WSAAsyncSelect and of readiness messages.
inline constexpr long NET_FD_READ = 1;
inline constexpr long NET_FD_WRITE = 2;
inline constexpr long NET_FD_ACCEPT = 8;
inline constexpr long NET_FD_CONNECT = 16;
inline constexpr long NET_FD_CLOSE = 32;

inline constexpr int NET_AF_INET = 2;
inline constexpr int NET_AF_INET6 = 23;  // the later socket library's number
inline constexpr int NET_SOCK_STREAM = 1;
inline constexpr int NET_IPPROTO_TCP = 6;
inline constexpr int NET_SOL_SOCKET = 0xffff;
inline constexpr int NET_SO_REUSEADDR = 0x0004;
inline constexpr int NET_SO_LINGER = 0x0080;
inline constexpr long NET_FIONBIO = static_cast<long>(0x8004667eu);
inline constexpr long NET_FIONREAD = 0x4004667f;
inline constexpr int NET_MSG_PEEK = 2;
inline constexpr std::uint32_t NET_INADDR_NONE = 0xffffffffu;

// Error codes, as WSAGetLastError answers them.
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEBADF = 10009;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEDESTADDRREQ = 10039;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEPROTOTYPE = 10041;
inline constexpr int WSAENOPROTOOPT = 10042;
inline constexpr int WSAEPROTONOSUPPORT = 10043;
inline constexpr int WSAEOPNOTSUPP = 10045;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENETRESET = 10052;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTDOWN = 10064;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSASYSNOTREADY = 10091;
inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSATRY_AGAIN = 11002;
inline constexpr int WSANO_RECOVERY = 11003;
inline constexpr int WSANO_DATA = 11004;
// Not a classic code: the server's answer broke the rules of HTTP (a proxy
// server says so in its end note).
inline constexpr int NET_EBADANSWER = 11100;
// Not a classic code: the answer was larger than the proxy server passes on.
inline constexpr int NET_ETOOLARGE = 11101;
// Not a classic code: an FTP server offers no passive-mode data connection.
inline constexpr int NET_ENOPASSIVE = 11102;

// The event word of a readiness or completion message.
inline constexpr std::uint32_t Net_MakeSelectReply(long event, int error) {
  return static_cast<std::uint32_t>(event & 0xffff) | static_cast<std::uint32_t>(error & 0xffff)
                                                          << 16;
}
inline constexpr long Net_SelectEvent(std::uint32_t word) {
  return static_cast<long>(word & 0xffff);
}
inline constexpr int Net_SelectError(std::uint32_t word) {
  return static_cast<int>(word >> 16);
}

// An IPv4 socket address, 16 bytes: family in host order, port and address in
// network order.
struct NetSockAddrIn {
  std::uint16_t family = NET_AF_INET;
  std::uint16_t port = 0;
  std::uint32_t addr = 0;
  std::uint8_t zero[8] = {};
};
static_assert(sizeof(NetSockAddrIn) == 16);

// An IPv6 socket address, 28 bytes, passed to connect where a NetSockAddrIn is,
// with its own length: the family field, first in both, tells them apart.
struct NetSockAddrIn6 {
  std::uint16_t family = NET_AF_INET6;
  std::uint16_t port = 0;  // network order
  std::uint32_t flow_info = 0;
  std::array<std::uint8_t, 16> addr{};
  std::uint32_t scope_id = 0;
};
static_assert(sizeof(NetSockAddrIn6) == 28);

// One address of a host: IPv4 (network order) or IPv6. An IPv4 address converts
// to one implicitly, as most of the program names addresses that way.
struct NetAddress {
  int family = NET_AF_INET;
  std::uint32_t v4 = 0;
  std::array<std::uint8_t, 16> v6{};

  NetAddress() = default;
  NetAddress(std::uint32_t ipv4) : v4(ipv4) {}  // NOLINT: implicit by design
  static NetAddress V6(const std::array<std::uint8_t, 16>& bytes) {
    NetAddress a;
    a.family = NET_AF_INET6;
    a.v6 = bytes;
    return a;
  }
  friend bool operator==(const NetAddress&, const NetAddress&) = default;
};

// What a host look-up answers: the official name and the addresses, IPv4 and IPv6,
// in the order the resolver gave them.
struct HostEntry {
  std::string name;
  std::vector<NetAddress> addresses;
};

// The start-up record.
struct WsaData {
  std::uint16_t version = 0;
  std::uint16_t high_version = 0;
  std::string description;
  std::string system_status;
  std::uint16_t max_sockets = 0;
};

using BlockingHook = int (*)();

struct SocketTable {
  Socket (*accept)(Socket s, NetSockAddrIn* addr, int* addrlen);
  int (*bind)(Socket s, const NetSockAddrIn* addr, int addrlen);
  int (*closesocket)(Socket s);
  int (*connect)(Socket s, const NetSockAddrIn* addr, int addrlen);
  int (*getsockname)(Socket s, NetSockAddrIn* addr, int* addrlen);
  std::uint16_t (*htons)(std::uint16_t v);
  std::uint32_t (*htonl)(std::uint32_t v);
  std::uint32_t (*inet_addr)(std::string_view text);
  int (*listen)(Socket s, int backlog);
  std::uint16_t (*ntohs)(std::uint16_t v);
  int (*recv)(Socket s, std::span<char> buffer, int flags);
  int (*send)(Socket s, std::span<const char> data, int flags);
  Socket (*socket)(int af, int type, int protocol);
  std::optional<HostEntry> (*gethostbyaddr)(std::span<const char> addr, int type);
  std::optional<HostEntry> (*gethostbyname)(std::string_view name);
  int (*gethostname)(std::string* name);
  int (*WSAStartup)(std::uint16_t version, WsaData* data);
  int (*WSACleanup)();
  int (*WSAGetLastError)();
  int (*WSAIsBlocking)();
  int (*WSACancelBlockingCall)();
  int (*WSAUnhookBlockingHook)();
  BlockingHook (*WSASetBlockingHook)(BlockingHook hook);
  int (*setsockopt)(Socket s, int level, int optname, std::span<const char> value);
  int (*ioctlsocket)(Socket s, long cmd, std::uint32_t* arg);
  int (*WSACancelAsyncRequest)(int handle);
  int (*WSAAsyncSelect)(Socket s, SocketWindow window, unsigned message, long events);
  // The answer is written to `answer` before the completion message is posted,
  // and never after WSACancelAsyncRequest.
  int (*WSAAsyncGetHostByName)(SocketWindow window, unsigned message, std::string_view name,
                               HostEntry* answer);
};

// The entry names in table order, as a library is searched for them.
inline constexpr const char* kSocketTableEntryNames[28] = {
    "accept",
    "bind",
    "closesocket",
    "connect",
    "getsockname",
    "htons",
    "htonl",
    "inet_addr",
    "listen",
    "ntohs",
    "recv",
    "send",
    "socket",
    "gethostbyaddr",
    "gethostbyname",
    "gethostname",
    "WSAStartup",
    "WSACleanup",
    "WSAGetLastError",
    "WSAIsBlocking",
    "WSACancelBlockingCall",
    "WSAUnhookBlockingHook",
    "WSASetBlockingHook",
    "setsockopt",
    "ioctlsocket",
    "WSACancelAsyncRequest",
    "WSAAsyncSelect",
    "WSAAsyncGetHostByName",
};

// How the table is bound.
enum class NetBinding { kNone, kStubs, kDirect, kProxy };

// Binds the table once at start-up (see the comment in socket_table.cpp for the
// order of decisions). `enabled` and `proxy_mode` are start-up's two flags. Returns
// 0, or -1 when the library's start-up call failed (the network-initialisation
// message has then been reported).
int Net_Bind(int enabled, int proxy_mode);
// At exit: the library's clean-up result in direct mode, else 0. Every socket of
// the binding is closed and outstanding look-ups are dropped; the table is unbound.
int Net_Unbind();
int Net_IsAvailable();
bool Net_IsProxyMode();
NetBinding Net_CurrentBinding();
// Binds a table supplied by the caller (tests script the network with it).
void Net_BindTable(const SocketTable& table, NetBinding as = NetBinding::kDirect);

// Socket libraries by name. The built-in POSIX library is "sockets";
// `Use_QK_Shim` asks for "qkshim" instead, which a plug-in must register. A library
// may leave entries null: binding then finds them missing.
inline constexpr const char* kDefaultSocketLibrary = "sockets";
inline constexpr const char* kShimSocketLibrary = "qkshim";
void Net_RegisterLibrary(std::string_view name, const SocketTable& table);
void Net_UnregisterLibrary(std::string_view name);

// The service the proxy binding's sockets talk to: the DDEProxyServer setting,
// unless a service of this program's own is set (a proxy server it started for
// itself); empty clears it.
void ProxySockets_SetService(std::string service);
std::string ProxySockets_Service();

// The forwarding functions: each calls its entry of the bound table.
Socket Sock_Accept(Socket s, NetSockAddrIn* addr, int* addrlen);
int Sock_Bind(Socket s, const NetSockAddrIn* addr, int addrlen);
int Sock_CloseSocket(Socket s);
int Sock_Connect(Socket s, const NetSockAddrIn* addr, int addrlen);
int Sock_GetSockName(Socket s, NetSockAddrIn* addr, int* addrlen);
std::uint16_t Sock_Htons(std::uint16_t v);
std::uint32_t Sock_Htonl(std::uint32_t v);
std::uint32_t Sock_InetAddr(std::string_view text);
int Sock_Listen(Socket s, int backlog);
std::uint16_t Sock_Ntohs(std::uint16_t v);
int Sock_Recv(Socket s, std::span<char> buffer, int flags);
int Sock_Send(Socket s, std::span<const char> data, int flags);
Socket Sock_Socket(int af, int type, int protocol);
std::optional<HostEntry> Sock_GetHostByAddr(std::span<const char> addr, int type);
std::optional<HostEntry> Sock_GetHostByName(std::string_view name);
int Sock_GetHostName(std::string* name);
int Sock_Startup(std::uint16_t version, WsaData* data);
int Sock_Cleanup();
int Sock_GetLastError();
int Sock_IsBlocking();
int Sock_CancelBlockingCall();
int Sock_UnhookBlockingHook();
BlockingHook Sock_SetBlockingHook(BlockingHook hook);
int Sock_SetSockOpt(Socket s, int level, int optname, std::span<const char> value);
int Sock_IoctlSocket(Socket s, long cmd, std::uint32_t* arg);
int Sock_CancelAsyncRequest(int handle);
int Sock_AsyncSelect(Socket s, SocketWindow window, unsigned message, long events);
int Sock_AsyncGetHostByName(SocketWindow window, unsigned message, std::string_view name,
                            HostEntry* answer);

}  // namespace kv
