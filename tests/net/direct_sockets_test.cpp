// The direct binding on real sockets over 127.0.0.1: readiness reported once and
// re-armed by the call that consumes it, error codes, numeric addresses, and
// asynchronous look-ups.
#include "net/direct_sockets.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ipc/ipc_peer_thread.h"
#include "net/host_resolver.h"
#include "net/net_test_support.h"
#include "net/wsa_errors.h"

namespace kv {
namespace {

// Message number passed to every Sock_AsyncSelect and look-up here. WaitForEvent matches notices
// by socket and event, not by this number.
constexpr unsigned kNotice = 1600;

// Lays the four parts down as bytes in memory order, so the word holds a.b.c.d in network order on
// any host.
std::uint32_t Addr(int a, int b, int c, int d) {
  unsigned char bytes[4] = {static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                            static_cast<unsigned char>(c), static_cast<unsigned char>(d)};
  std::uint32_t v;
  std::memcpy(&v, bytes, 4);
  return v;
}

// A listening socket of the test's own on 127.0.0.1, any free port.
struct Listener {
  // Port 0 lets the system choose a free port, which getsockname reads back. `port` stays in
  // network order, as NetSockAddrIn takes it.
  Listener() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&in), sizeof in);
    ::listen(fd, 8);
    socklen_t len = sizeof in;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&in), &len);
    port = in.sin_port;
  }
  // Closing frees the port again, so a Listener that has gone out of scope leaves an address
  // nothing listens on.
  ~Listener() { ::close(fd); }
  int Accept() { return ::accept(fd, nullptr, nullptr); }
  NetSockAddrIn Address() const {
    NetSockAddrIn a;
    a.port = port;
    a.addr = Addr(127, 0, 0, 1);
    return a;
  }
  int fd;
  std::uint16_t port;
};

TEST(NetParseInetAddrTest, NumericAddressesInTheirClassicForms) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> want;
  } cases[] = {
      {"127.0.0.1", Addr(127, 0, 0, 1)},
      {"10.1", Addr(10, 0, 0, 1)},
      {"192.168.257", Addr(192, 168, 1, 1)},
      {"0x7f.1", Addr(127, 0, 0, 1)},
      {"0177.0.0.1", Addr(127, 0, 0, 1)},
      {"3232235777", Addr(192, 168, 1, 1)},
      {"255.255.255.255", Addr(255, 255, 255, 255)},
      {"1.2.3.4.5", std::nullopt},
      {"256.1.1.1", std::nullopt},
      {"1.2.3.256", std::nullopt},
      {"1.2.3.4 ", std::nullopt},
      {"1..2", std::nullopt},
      {"", std::nullopt},
      {"08.1.1.1", std::nullopt},
      {"4294967296", std::nullopt},
      {"-1", std::nullopt},
      {"www.example.com", std::nullopt},
      {"1.2.3.4x", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Net_ParseInetAddr(c.text), c.want) << '"' << c.text << '"';
}

// EAGAIN and EINPROGRESS both become would-block, which is how an unfinished non-blocking connect
// reads to the connect tests. EPIPE becomes WSAESHUTDOWN, and an errno with no entry, such as
// 12345, becomes WSAEINVAL.
TEST(NetErrorsTest, SystemErrorsBecomeTheCodesConnectionsTestFor) {
  struct Case {
    int err, wsa;
  } cases[] = {{0, 0},
               {EAGAIN, WSAEWOULDBLOCK},
               {EINPROGRESS, WSAEWOULDBLOCK},
               {ENETUNREACH, WSAENETUNREACH},
               {ENOTCONN, WSAENOTCONN},
               {ETIMEDOUT, WSAETIMEDOUT},
               {ECONNREFUSED, WSAECONNREFUSED},
               {ECONNRESET, WSAECONNRESET},
               {EHOSTUNREACH, WSAEHOSTUNREACH},
               {EPIPE, WSAESHUTDOWN},
               {ENOTSOCK, WSAENOTSOCK},
               {12345, WSAEINVAL}};
  for (const auto& c : cases)
    EXPECT_EQ(Net_ErrnoToWsa(c.err), c.wsa) << "errno " << c.err;
}

class DirectSocketTest : public test::NetTest {
 protected:
  // This is the same call TransferTest makes, but here it also asserts that the direct binding was
  // chosen, so every socket below is real.
  void SetUp() override {
    ASSERT_EQ(Net_Bind(1, 0), 0);
    ASSERT_EQ(Net_CurrentBinding(), NetBinding::kDirect);
  }
  // Pumps the loop until a notice for socket `s` and `event` has arrived, copying that notice's
  // error code. It returns false if PumpUntil gives up first. Earlier notices count too, so tests
  // clear `notices` before waiting for a second event of the same kind.
  bool WaitForEvent(Socket s, long event, int* error = nullptr) {
    return test::PumpUntil(loop, [&] {
      for (const auto& n : notices) {
        if (n.socket == s && n.event == event) {
          if (error) *error = n.error;
          return true;
        }
      }
      return false;
    });
  }
};

TEST_F(DirectSocketTest, EachEventIsReportedOnceAndReArmedByTheCallThatConsumesIt) {
  Listener listener;
  Socket s = Sock_Socket(NET_AF_INET, NET_SOCK_STREAM, NET_IPPROTO_TCP);
  ASSERT_GT(s, 0);
  ASSERT_EQ(Sock_AsyncSelect(s, notices_target, kNotice, NET_FD_CONNECT), 0);
  NetSockAddrIn to = listener.Address();
  // A non-blocking connect may finish at once or report would-block. Either way the connect notice
  // follows.
  if (Sock_Connect(s, &to, sizeof to) != 0) {
    ASSERT_EQ(Sock_GetLastError(), WSAEWOULDBLOCK);
  }
  int error = -1;
  ASSERT_TRUE(WaitForEvent(s, NET_FD_CONNECT, &error));
  EXPECT_EQ(error, 0);
  int peer = listener.Accept();
  ASSERT_GE(peer, 0);

  notices.clear();
  ASSERT_EQ(Sock_AsyncSelect(s, notices_target, kNotice, NET_FD_READ | NET_FD_CLOSE), 0);
  ASSERT_EQ(::write(peer, "abc", 3), 3);
  ASSERT_TRUE(WaitForEvent(s, NET_FD_READ));
  ASSERT_EQ(::write(peer, "def", 3), 3);
  // Waits until both writes, 6 bytes, sit in the receive buffer, then idles the loop. The second
  // write must bring no second read notice.
  test::PumpUntil(loop, [&] {
    std::uint32_t waiting = 0;
    return Sock_IoctlSocket(s, NET_FIONREAD, &waiting) == 0 && waiting == 6;
  });
  RunUntilIdle();
  EXPECT_EQ(EventsOf(s), std::vector<long>{NET_FD_READ});  // once, until recv

  char buf[16];
  // Reading 2 of the 6 bytes re-arms the read notice, and since 4 bytes remain it fires again.
  ASSERT_EQ(Sock_Recv(s, std::span<char>(buf, 2), 0), 2);
  ASSERT_TRUE(WaitForEvent(s, NET_FD_READ));  // re-armed, and data is still there
  // The remaining 4 bytes, "cdef", fit the 16-byte buffer. The next read finds nothing and reports
  // would-block.
  ASSERT_EQ(Sock_Recv(s, buf, 0), 4);
  EXPECT_EQ(std::string(buf, 4), "cdef");
  EXPECT_EQ(Sock_Recv(s, buf, 0), -1);
  EXPECT_EQ(Sock_GetLastError(), WSAEWOULDBLOCK);

  notices.clear();
  ::close(peer);
  ASSERT_TRUE(WaitForEvent(s, NET_FD_CLOSE));
  // After the peer closes, a read returns 0, and the close notice has come exactly once.
  EXPECT_EQ(Sock_Recv(s, buf, 0), 0);
  RunUntilIdle();
  EXPECT_EQ(EventsOf(s), std::vector<long>{NET_FD_CLOSE});
  EXPECT_EQ(Sock_CloseSocket(s), 0);
  // The handle is gone after the first close, so a second close reports not-a-socket.
  EXPECT_EQ(Sock_CloseSocket(s), -1);
  EXPECT_EQ(Sock_GetLastError(), WSAENOTSOCK);
}

TEST(NetParseInet6AddrTest, TextFormsOfIpv6Addresses) {
  struct Case {
    const char* text;
    bool numeric;
    std::uint8_t last;
  } cases[] = {
      {"::1", true, 1},
      {"2001:db8::8:800:200c:417a", true, 0x7a},
      {"::ffff:10.0.0.7", true, 7},
      {"::", true, 0},
      {"[::1]", false, 0},
      {"::1%lo", false, 0},
      {"1::2::3", false, 0},
      {"localhost", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    auto bytes = Net_ParseInet6Addr(c.text);
    EXPECT_EQ(bytes.has_value(), c.numeric) << c.text;
    if (bytes && c.numeric) {
      EXPECT_EQ((*bytes)[15], c.last) << c.text;
    }
  }
}

// The resolver asks for both families: a name that has only an IPv6 address
// answers with it (numeric names need no name server).
TEST(ResolverTest, LookUpsAnswerIpv6AddressesToo) {
  int error = 0;
  // A numeric name gives exactly one address, of its own family.
  auto v6 = Resolver_LookupNow("::1", &error);
  ASSERT_TRUE(v6) << "error " << error;
  ASSERT_EQ(v6->addresses.size(), 1u);
  EXPECT_EQ(v6->addresses[0], NetAddress::V6(*Net_ParseInet6Addr("::1")));
  auto v4 = Resolver_LookupNow("127.0.0.1", &error);
  ASSERT_TRUE(v4) << "error " << error;
  ASSERT_EQ(v4->addresses.size(), 1u);
  EXPECT_EQ(v4->addresses[0], NetAddress(*Net_ParseInetAddr("127.0.0.1")));
}

// A connection over IPv6 takes the 28-byte address where the classic one goes.
TEST_F(DirectSocketTest, AConnectionToTheIpv6LoopbackIsReported) {
  // This is a listener of the test's own on ::1. A machine that cannot bind, listen or read back
  // the port skips the test.
  const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
  sockaddr_in6 in6{};
  in6.sin6_family = AF_INET6;
  in6.sin6_addr = in6addr_loopback;
  socklen_t len = sizeof in6;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&in6), sizeof in6) != 0 ||
      ::listen(fd, 1) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&in6), &len) != 0) {
    if (fd >= 0) ::close(fd);
    GTEST_SKIP() << "this machine has no IPv6 loopback (::1) to listen on";
  }
  Socket s = Sock_Socket(NET_AF_INET6, NET_SOCK_STREAM, NET_IPPROTO_TCP);
  ASSERT_GT(s, 0);
  ASSERT_EQ(Sock_AsyncSelect(s, notices_target, kNotice, NET_FD_CONNECT), 0);
  NetSockAddrIn6 to;
  to.port = in6.sin6_port;
  to.addr = *Net_ParseInet6Addr("::1");
  if (Sock_Connect(s, reinterpret_cast<const NetSockAddrIn*>(&to), sizeof to) != 0) {
    ASSERT_EQ(Sock_GetLastError(), WSAEWOULDBLOCK);
  }
  int error = -1;
  ASSERT_TRUE(WaitForEvent(s, NET_FD_CONNECT, &error));
  EXPECT_EQ(error, 0);
  // Too short to be the IPv6 address its family says it is.
  EXPECT_EQ(Sock_Connect(s, reinterpret_cast<const NetSockAddrIn*>(&to), 16), -1);
  // The length is checked even on a socket that is already connected, and a short one gives
  // WSAEFAULT.
  EXPECT_EQ(Sock_GetLastError(), WSAEFAULT);
  EXPECT_EQ(Sock_CloseSocket(s), 0);
  ::close(fd);
}

TEST_F(DirectSocketTest, AWriteThatWouldBlockIsReportedWhenThereIsRoomAgain) {
  Listener listener;
  Socket s = Sock_Socket(NET_AF_INET, NET_SOCK_STREAM, NET_IPPROTO_TCP);
  std::uint32_t on = 1;
  // FIONBIO turns on non-blocking mode, so a full send buffer makes Sock_Send fail with
  // would-block instead of waiting.
  ASSERT_EQ(Sock_IoctlSocket(s, NET_FIONBIO, &on), 0);
  NetSockAddrIn to = listener.Address();
  ASSERT_EQ(Sock_AsyncSelect(s, notices_target, kNotice, NET_FD_CONNECT), 0);
  Sock_Connect(s, &to, sizeof to);
  ASSERT_TRUE(WaitForEvent(s, NET_FD_CONNECT));
  int peer = listener.Accept();
  ASSERT_EQ(Sock_AsyncSelect(s, notices_target, kNotice, NET_FD_WRITE), 0);
  std::string chunk(64 * 1024, 'w');
  std::size_t sent = 0;
  int n;
  // Sends 64 KiB chunks until both ends' buffers are full. `sent` totals what was accepted, so the
  // peer reads exactly that much.
  while ((n = Sock_Send(s, chunk, 0)) > 0)
    sent += static_cast<std::size_t>(n);
  ASSERT_EQ(Sock_GetLastError(), WSAEWOULDBLOCK);
  // Only a write notice that arrives after the buffers filled counts.
  notices.clear();
  // The peer reads everything: room again, reported once.
  std::string sink(sent, '\0');
  std::size_t got = 0;
  while (got < sent) {
    ssize_t r = ::read(peer, sink.data() + got, sent - got);
    ASSERT_GT(r, 0);
    got += static_cast<std::size_t>(r);
  }
  ASSERT_TRUE(WaitForEvent(s, NET_FD_WRITE));
  ::close(peer);
}

TEST_F(DirectSocketTest, ARefusedConnectionIsReportedWithItsCode) {
  NetSockAddrIn to;
  {
    Listener closed_again;  // a port that was free a moment ago and has no listener now
    to = closed_again.Address();
  }
  Socket s = Sock_Socket(NET_AF_INET, NET_SOCK_STREAM, NET_IPPROTO_TCP);
  ASSERT_EQ(Sock_AsyncSelect(s, notices_target, kNotice, NET_FD_CONNECT), 0);
  int error = 0;
  // The refusal comes back either from the call itself or, if the connect is still under way, with
  // the connect notice. Both paths must carry WSAECONNREFUSED.
  if (Sock_Connect(s, &to, sizeof to) == 0) FAIL() << "something listens there";
  if (Sock_GetLastError() == WSAEWOULDBLOCK) {
    ASSERT_TRUE(WaitForEvent(s, NET_FD_CONNECT, &error));
  } else {
    error = Sock_GetLastError();
  }
  EXPECT_EQ(error, WSAECONNREFUSED);
}

TEST_F(DirectSocketTest, HandlesAreNeverZeroAndNotReusedAtOnce) {
  Socket a = Sock_Socket(NET_AF_INET, NET_SOCK_STREAM, 0);
  ASSERT_GT(a, 0);
  ASSERT_EQ(Sock_CloseSocket(a), 0);
  Socket b = Sock_Socket(NET_AF_INET, NET_SOCK_STREAM, 0);
  EXPECT_GT(b, 0);
  // The closed handle is not handed out again straight away.
  EXPECT_NE(b, a);
  // 99 is no family the binding knows, so no handle is made.
  EXPECT_EQ(Sock_Socket(99, NET_SOCK_STREAM, 0), -1);
  EXPECT_EQ(Sock_GetLastError(), WSAEAFNOSUPPORT);
}

TEST_F(DirectSocketTest, AsynchronousLookUpsAnswerThroughTheLoopAndCancelledOnesAreDropped) {
  HostEntry cancelled_answer{"untouched", {}};
  // Started and then cancelled: the first cancel succeeds, and a second on the same handle fails.
  int cancelled = Sock_AsyncGetHostByName(notices_target, kNotice, "localhost", &cancelled_answer);
  ASSERT_NE(cancelled, 0);
  EXPECT_EQ(Sock_CancelAsyncRequest(cancelled), 0);
  EXPECT_EQ(Sock_CancelAsyncRequest(cancelled), -1);

  HostEntry answer;
  int handle = Sock_AsyncGetHostByName(notices_target, kNotice, "localhost", &answer);
  ASSERT_NE(handle, 0);
  EXPECT_TRUE(answer.addresses.empty());  // never written from the worker's thread
  // Waits until the look-up workers have finished and a notice has arrived. RunUntilIdle then
  // gives any notice for the cancelled look-up its chance, so a count of 1 shows it was dropped.
  ASSERT_TRUE(
      test::PumpUntil(loop, [&] { return Resolver_WorkersRunning() == 0 && !notices.empty(); }));
  RunUntilIdle();
  ASSERT_EQ(notices.size(), 1u);
  // The notice's socket field carries the look-up handle, and its error is 0.
  EXPECT_EQ(notices[0].socket, handle);
  EXPECT_EQ(notices[0].error, 0);
  ASSERT_FALSE(answer.addresses.empty());
  EXPECT_EQ(answer.addresses[0], Addr(127, 0, 0, 1));
  // The cancelled look-up never wrote its answer.
  EXPECT_EQ(cancelled_answer.name, "untouched");

  // A 256-character name gets no look-up and handle 0. HostLookup cuts names to 255 before asking.
  EXPECT_EQ(Sock_AsyncGetHostByName(notices_target, kNotice, std::string(256, 'a'), &answer), 0);
}

}  // namespace
}  // namespace kv
