// The failing stubs; see stub_sockets.h. Operations answer -1, conversions 0,
// look-ups nothing, and an asynchronous look-up no request handle.
#include "net/stub_sockets.h"

namespace kv {

namespace {

Socket Accept(Socket, NetSockAddrIn*, int*) {
  return -1;
}
int Bind(Socket, const NetSockAddrIn*, int) {
  return -1;
}
int CloseSocket(Socket) {
  return -1;
}
int Connect(Socket, const NetSockAddrIn*, int) {
  return -1;
}
int GetSockName(Socket, NetSockAddrIn*, int*) {
  return -1;
}
// Serves both htons and ntohs in the stub table: every port converts to 0, so an address built
// under the stubs never names a real port.
std::uint16_t Zero16(std::uint16_t) {
  return 0;
}
std::uint32_t Zero32(std::uint32_t) {
  return 0;
}
std::uint32_t InetAddr(std::string_view) {
  return 0;
}
int Listen(Socket, int) {
  return -1;
}
int Recv(Socket, std::span<char>, int) {
  return -1;
}
int Send(Socket, std::span<const char>, int) {
  return -1;
}
Socket MakeSocket(int, int, int) {
  return -1;
}
std::optional<HostEntry> GetHostByAddr(std::span<const char>, int) {
  return std::nullopt;
}
std::optional<HostEntry> GetHostByName(std::string_view) {
  return std::nullopt;
}
int GetHostName(std::string*) {
  return -1;
}
// Net_Bind returns before start-up whenever the stubs are bound, so only a direct Sock_Startup
// call reaches this and gets -1.
int Startup(std::uint16_t, WsaData*) {
  return -1;
}
// Answers WSACleanup, WSAGetLastError, WSACancelBlockingCall and WSAUnhookBlockingHook. A caller
// asking for the last error therefore gets -1, not one of the WSA codes.
int Fail() {
  return -1;
}
// WSAIsBlocking: no stub call ever blocks, so nothing is in progress.
int Zero() {
  return 0;
}
BlockingHook SetBlockingHook(BlockingHook) {
  return nullptr;
}
int SetSockOpt(Socket, int, int, std::span<const char>) {
  return -1;
}
int IoctlSocket(Socket, long, std::uint32_t*) {
  return -1;
}
int CancelAsyncRequest(int) {
  return -1;
}
int AsyncSelect(Socket, SocketWindow, unsigned, long) {
  return -1;
}
// Returns 0 as "no request handle". It leaves `answer` untouched and posts no completion message.
int AsyncGetHostByName(SocketWindow, unsigned, std::string_view, HostEntry*) {
  return 0;
}

// All 28 entries are non-null, so a check of which entries are present finds none missing. This
// table is also NetState's initial value, so forwarding before Net_Bind lands here.
const SocketTable kStubs = {
    .accept = Accept,
    .bind = Bind,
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
    .WSACleanup = Fail,
    .WSAGetLastError = Fail,
    .WSAIsBlocking = Zero,
    .WSACancelBlockingCall = Fail,
    .WSAUnhookBlockingHook = Fail,
    .WSASetBlockingHook = SetBlockingHook,
    .setsockopt = SetSockOpt,
    .ioctlsocket = IoctlSocket,
    .WSACancelAsyncRequest = CancelAsyncRequest,
    .WSAAsyncSelect = AsyncSelect,
    .WSAAsyncGetHostByName = AsyncGetHostByName,
};

}  // namespace

// Callers copy the table by value into their state. The static object itself is never bound.
const SocketTable& StubSockets_Table() {
  return kStubs;
}

}  // namespace kv
