// The scripted socket table; see scripted_table.h.
#include "net/scripted_table.h"

#include <algorithm>
#include <cstring>

#include "net/direct_sockets.h"
#include "net/stub_sockets.h"

namespace kv::test {

namespace {

// Holds the one record that every scripted entry below reads and writes. ScriptedTable resets it
// on each call, so nothing carries over from an earlier test.
Script script;
// Handles are given out from 1 upward. ScriptedTable resets this to 1, so the first socket a test
// opens is always 1.
Socket next_socket = 1;

// Ignores the type and protocol. While no_ipv6 is set, an IPv6 request fails and leaves
// WSAEAFNOSUPPORT for LastError. Every other request gets a fresh handle, which is added to
// opened.
Socket MakeSocket(int af, int, int) {
  if (af == NET_AF_INET6 && script.no_ipv6) {
    script.last_error = WSAEAFNOSUPPORT;
    return -1;
  }
  Socket s = next_socket++;
  script.opened.push_back(s);
  return s;
}
// Counts closes per handle, so closing the same socket twice shows as 2. It succeeds even for a
// handle that was never opened.
int CloseSocket(Socket s) {
  ++script.closed[s];
  return 0;
}
// Records every attempt before deciding the answer. The result is 0 only for a peer listed in
// connect_at_once; any other peer gets -1 with WSAEWOULDBLOCK set.
int Connect(Socket s, const NetSockAddrIn* addr, int length) {
  // An IPv6 peer comes where the classic one goes, told apart by its family.
  std::uint16_t family = 0;
  // Reads only the leading 16-bit family, without assuming which structure addr really points to.
  std::memcpy(&family, addr, sizeof family);
  NetAddress peer;
  // The address is read as IPv6 only when both the family and the length match the IPv6 structure.
  // Anything else is read as the classic address.
  if (family == NET_AF_INET6 && length == static_cast<int>(sizeof(NetSockAddrIn6))) {
    NetSockAddrIn6 in6;
    std::memcpy(static_cast<void*>(&in6), addr, sizeof in6);
    peer = NetAddress::V6(in6.addr);
  } else {
    peer = addr->addr;
  }
  script.connects.push_back({s, peer});
  auto& now = script.connect_at_once;
  if (std::find(now.begin(), now.end(), peer) != now.end()) return 0;
  script.last_error = WSAEWOULDBLOCK;
  return -1;
}
// Swaps the two bytes, for example 0x0050 (80) becomes 0x5000. Swapping twice gives the value
// back, which is why one function serves as both htons and ntohs.
std::uint16_t Swap16(std::uint16_t v) {
  return static_cast<std::uint16_t>(v >> 8 | v << 8);
}
std::uint32_t InetAddr(std::string_view text) {
  // Text that does not parse yields NET_INADDR_NONE.
  return Net_ParseInetAddr(text).value_or(NET_INADDR_NONE);
}
std::optional<HostEntry> GetHostByName(std::string_view name) {
  // Records the name before the search, so lookups also lists names that had no answer.
  script.lookups.emplace_back(name);
  auto it = script.hosts.find(std::string(name));
  if (it == script.hosts.end()) return std::nullopt;
  return HostEntry{std::string(name), it->second};
}
// Returns the error last set by MakeSocket or Connect. A later successful call does not clear it.
int LastError() {
  return script.last_error;
}
// Lets setsockopt, ioctlsocket and WSAAsyncSelect succeed without recording anything.
int Zero(Socket) {
  return 0;
}
int SetSockOpt(Socket s, int, int, std::span<const char>) {
  return Zero(s);
}
int Ioctl(Socket s, long, std::uint32_t*) {
  return Zero(s);
}
int AsyncSelect(Socket s, SocketWindow, unsigned, long) {
  return Zero(s);
}
// Cancels the first pending lookup with this handle. A second cancel of the same lookup, or an
// unknown handle, returns -1.
int CancelAsyncRequest(int handle) {
  for (auto& l : script.async) {
    if (l.handle == handle && !l.cancelled) {
      l.cancelled = true;
      return 0;
    }
  }
  return -1;
}
// The handle is 500 plus the lookup's position in async: the first lookup is 500, the second 501.
// The index that CompleteLookup takes is therefore the handle minus 500.
int AsyncGetHostByName(SocketWindow window, unsigned message, std::string_view name,
                       HostEntry* answer) {
  script.lookups.emplace_back(name);
  int handle = 500 + static_cast<int>(script.async.size());
  script.async.push_back({handle, window, message, std::string(name), answer, false});
  return handle;
}

}  // namespace

Script& TheScript() {
  return script;
}

// Builds the table once, by laying the scripted entries over the stub table; any entry not
// replaced keeps its stub behaviour. Each call also clears the record, so calling it in the middle
// of a test wipes what was recorded so far.
const SocketTable& ScriptedTable() {
  static SocketTable table = [] {
    SocketTable t = StubSockets_Table();
    t.socket = MakeSocket;
    t.closesocket = CloseSocket;
    t.connect = Connect;
    t.htons = Swap16;
    t.ntohs = Swap16;
    t.inet_addr = InetAddr;
    t.gethostbyname = GetHostByName;
    t.WSAGetLastError = LastError;
    t.setsockopt = SetSockOpt;
    t.ioctlsocket = Ioctl;
    t.WSAAsyncSelect = AsyncSelect;
    t.WSACancelAsyncRequest = CancelAsyncRequest;
    t.WSAAsyncGetHostByName = AsyncGetHostByName;
    return t;
  }();
  script = Script{};
  next_socket = 1;
  return table;
}

// at() throws for an index that was never issued. A cancelled lookup gets neither an answer nor a
// message. With error 0 the answer is written before the message is posted, so the handler can
// read it. With an error the answer is left untouched. The message carries the handle as its
// wparam and a select reply holding the error as its lparam.
void CompleteLookup(std::size_t index, std::vector<NetAddress> addresses, int error) {
  ScriptedLookup& l = script.async.at(index);
  if (l.cancelled) return;
  if (error == 0) *l.answer = HostEntry{l.name, std::move(addresses)};
  platform::eventLoop().post(
      l.window, platform::Message{l.message, static_cast<std::uintptr_t>(l.handle),
                                  static_cast<std::intptr_t>(Net_MakeSelectReply(0, error))});
}

}  // namespace kv::test
