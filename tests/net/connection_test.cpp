// Connections: ConnectHost across a host's addresses against a scripted table,
// and sending, receiving and draining over real sockets on 127.0.0.1.
#include "net/connection.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <utility>

#include "core/hidden_window.h"
#include "core/wait_table.h"
#include "ipc/ipc_peer_thread.h"
#include "net/direct_sockets.h"
#include "net/net_test_support.h"
#include "net/scripted_table.h"

namespace kv {
namespace {

// Packs 10 into the low byte and `last` into the high byte, the value host_lookup_test.cpp labels
// 10.0.0.last. The tests compare these words with the v4 field of each recorded connect.
std::uint32_t A(int last) {
  return static_cast<std::uint32_t>(10) | static_cast<std::uint32_t>(last) << 24;
}

// Fills the slots in the order given and counts them in `count`, so the first argument sits at
// index 0.
HostAddressList ListOf(std::initializer_list<std::uint32_t> addresses) {
  HostAddressList list;
  for (std::uint32_t a : addresses)
    list.addresses[static_cast<std::size_t>(list.count++)] = a;
  return list;
}

// Every test here binds the scripted table. Sockets are numbered from 1 in the order ConnectHost
// opens them. A connect then waits until Finish posts its outcome, unless the script lists its
// address in connect_at_once. Nothing reaches the network.
class ConnectHostTest : public test::NetTest {
 protected:
  ConnectHostTest() { Net_BindTable(test::ScriptedTable()); }

  struct Outcome {
    // These start values differ from every outcome the tests expect, so an assertion fails if
    // ConnectHost never writes the field. The tests expect socket 0 and result -1 on failure.
    Socket socket = -5;
    int result = 99;
    NetAddress used;
  };

  // Starts ConnectHost on its own async thread, aimed at port 80 in network order. It then runs
  // the loop until idle, so by return the first attempt's socket is open and its connect is
  // recorded in the script. The request holds pointers into `list` and `out`, so the caller keeps
  // both alive.
  AsyncThread* Connect(HostAddressList* list, Outcome* out) {
    auto r = std::make_unique<ConnectHostRequest>();
    r->socket = &out->socket;
    r->list = list;
    r->port = Sock_Htons(80);
    r->result = &out->result;
    r->used_address = &out->used;
    AsyncThread* t = Start(ConnectHost, std::move(r));
    RunUntilIdle();
    return t;
  }
  // Delivers the outcome of the connect under way on socket `s`.
  void Finish(Socket s, int error) {
    // Posts what the hidden window would get from the system: the socket as the first parameter
    // and a connect reply carrying `error` as the second. RunUntilIdle then lets ConnectHost
    // react, either opening the next attempt or writing its outcome.
    HiddenWindow_Post(WM_SOCKET_EVENT, static_cast<std::uintptr_t>(s),
                      static_cast<std::intptr_t>(Net_MakeSelectReply(NET_FD_CONNECT, error)));
    RunUntilIdle();
  }
  // Gives the addresses of the connects the script recorded, in its order, as IPv4 words. The
  // tests read this order as the order of attempts.
  std::vector<std::uint32_t> Tried() const {
    std::vector<std::uint32_t> out;
    for (auto& [s, a] : test::TheScript().connects)
      out.push_back(a.v4);
    return out;
  }
  // closed[s] must be exactly 1: 0 means the socket was left open, 2 or more that it was closed
  // twice. operator[] inserts 0 for a socket never closed, which then fails as it should.
  void ExpectEachClosedOnce(std::vector<Socket> sockets) {
    for (Socket s : sockets)
      EXPECT_EQ(test::TheScript().closed[s], 1) << "socket " << s;
  }
};

TEST_F(ConnectHostTest, ARefusedAddressGivesWayToTheNextWhichIsPreferredNextTime) {
  // Cache the host first, so that the change of preference reaches the cache.
  HostCacheEntry seed;
  {
    HostAddressList list;
    int result = -1;
    auto r = std::make_unique<HostLookupRequest>();
    std::uint16_t port = 0;
    r->list = &list;
    r->port = &port;
    r->host = "three";
    r->result = &result;
    Start(HostLookup, std::move(r));
    RunUntilIdle();
    // Answers look-up 0 with three addresses, which become the first cache entry.
    test::CompleteLookup(0, {A(1), A(2), A(3)});
    RunUntilIdle();
    ASSERT_EQ(result, 0);
  }
  // This is a copy, so the later check on the cache entry shows that ConnectHost updates the cache
  // itself, not only the list it was handed.
  HostAddressList list = HostCache_Entries()[0].list;
  Outcome out;
  Connect(&list, &out);
  // Only A(1) is tried while its connect is unanswered: attempts run one at a time.
  EXPECT_EQ(Tried(), std::vector<std::uint32_t>{A(1)});
  // A refusal on socket 1 moves on to A(2) on a new socket, number 2.
  Finish(1, WSAECONNREFUSED);
  EXPECT_EQ(Tried(), (std::vector<std::uint32_t>{A(1), A(2)}));
  Finish(2, 0);
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(out.socket, 2);
  EXPECT_EQ(out.used, A(2));
  // `preferred` becomes the index of the address that worked: A(2) sits at index 1.
  EXPECT_EQ(list.preferred, 1);
  EXPECT_EQ(HostCache_Entries()[0].list.preferred, 1);
  ExpectEachClosedOnce({1});
  EXPECT_EQ(test::TheScript().closed.count(2), 0u);  // the caller's now

  // The next connection starts with the address that worked.
  HostAddressList cached = HostCache_Entries()[0].list;
  Outcome next;
  Connect(&cached, &next);
  // With preferred 1 the new connect begins at A(2), so the latest recorded attempt is A(2), not
  // A(1).
  EXPECT_EQ(Tried().back(), A(2));
}

TEST_F(ConnectHostTest, EachAttemptHasItsShareOfTheTimeOutAndItsSocketIsClosedOnce) {
  HostAddressList list = ListOf({A(1), A(2), A(3)});  // 60 s / 3 = 20 s each
  Outcome out;
  Connect(&list, &out);
  // 19999 ms is one short of the 20000 ms share, so the first attempt is still waiting.
  clock.advance(platform::Millis{19999});
  RunUntilIdle();
  EXPECT_EQ(Tried().size(), 1u);
  // The last millisecond ends the share: socket 1 is closed and A(2) is tried on socket 2.
  clock.advance(platform::Millis{1});
  RunUntilIdle();
  EXPECT_EQ(Tried().size(), 2u);
  ExpectEachClosedOnce({1});

  // Two more 20000 ms shares end the second and third attempts. With no address left, the connect
  // fails.
  clock.advance(platform::Millis{20000});
  RunUntilIdle();
  clock.advance(platform::Millis{20000});
  RunUntilIdle();
  EXPECT_EQ(out.result, -1);
  EXPECT_EQ(out.socket, 0);
  EXPECT_EQ(Tried().size(), 3u);
  ExpectEachClosedOnce({1, 2, 3});
  // No attempt timer may outlive the outcome.
  EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST_F(ConnectHostTest, TheTimeOutPerAttemptIsNeverBelowThirteenSeconds) {
  // The share is 60000 ms divided by the number of addresses, raised to 13000 when smaller. For
  // example, 5 addresses give 12000, which is raised to 13000, and 8 give 7500, also raised to
  // 13000.
  struct Case {
    int addresses;
    int ms;
  } cases[] = {{1, 60000}, {2, 30000}, {4, 15000}, {5, 13000}, {8, 13000}};
  for (const auto& c : cases) {
    test::ScriptedTable();
    HostAddressList list;
    for (int i = 0; i < c.addresses; ++i)
      list.addresses[static_cast<std::size_t>(list.count++)] = A(i + 1);
    Outcome out;
    AsyncThread* t = Connect(&list, &out);
    // One millisecond short of the share, only the first attempt has been made.
    clock.advance(platform::Millis{c.ms - 1});
    RunUntilIdle();
    EXPECT_EQ(Tried().size(), 1u) << c.addresses << " addresses";
    clock.advance(platform::Millis{1});
    RunUntilIdle();
    // At the share the next attempt starts. With one address there is none, so the count stays 1.
    EXPECT_EQ(Tried().size(), c.addresses > 1 ? 2u : 1u) << c.addresses << " addresses";
    // A single-address connect ends at its time-out, while the others still wait on their second
    // attempt. Those threads are stopped here before the next case.
    if (Async_ThreadExists(t)) Async_DestroyThread(t);
  }
}

TEST_F(ConnectHostTest, AnErrorOtherThanTheFourRetryableOnesEndsAtOnce) {
  HostAddressList list = ListOf({A(1), A(2), A(3)});
  Outcome out;
  Connect(&list, &out);
  // Host unreachable is not among the retried errors, so A(2) and A(3) are never tried, yet socket
  // 1 must still be closed.
  Finish(1, WSAEHOSTUNREACH);
  EXPECT_EQ(out.result, -1);
  EXPECT_EQ(out.socket, 0);
  EXPECT_EQ(Tried().size(), 1u);
  ExpectEachClosedOnce({1});  // not left open for nobody
  EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST_F(ConnectHostTest, WhenEveryAddressFailsTheSocketIsZero) {
  HostAddressList list = ListOf({A(1), A(2), A(3)});
  // Attempts start from index 2 and wrap: A(3), A(1), A(2) on sockets 1, 2 and 3.
  list.preferred = 2;
  Outcome out;
  Connect(&list, &out);
  Finish(1, WSAECONNREFUSED);
  Finish(2, WSAENETUNREACH);
  Finish(3, WSAETIMEDOUT);
  EXPECT_EQ(Tried(), (std::vector<std::uint32_t>{A(3), A(1), A(2)}));  // from the preferred one
  EXPECT_EQ(out.result, -1);
  EXPECT_EQ(out.socket, 0);
  ExpectEachClosedOnce({1, 2, 3});
  // No attempt succeeded, so the preference is left as it was.
  EXPECT_EQ(list.preferred, 2);
}

// A host with IPv6 and IPv4 addresses: each is tried in turn on a socket of its
// own family, and a system that cannot open IPv6 sockets still reaches the IPv4
// address.
TEST_F(ConnectHostTest, IpvSixAddressesAreTriedInTurnWithTheOthers) {
  const NetAddress v6 = NetAddress::V6(*Net_ParseInet6Addr("2001:db8::1"));
  // `connected` is the number of the socket the successful connect lands on.
  struct Case {
    const char* name;
    bool no_ipv6;
    std::vector<NetAddress> tried;  // in order
    Socket connected;
  } cases[] = {
      {"IPv6 refused, then IPv4", false, {v6, A(2)}, 2},
      {"no IPv6 on this system", true, {A(2)}, 1},
  };
  for (const auto& c : cases) {
    Net_BindTable(test::ScriptedTable());
    // With no_ipv6 set, the IPv6 socket cannot be opened. The IPv4 attempt then gets socket 1, and
    // no IPv6 connect is recorded.
    test::TheScript().no_ipv6 = c.no_ipv6;
    HostAddressList list;
    // The list is filled by hand because ListOf takes IPv4 words only. The IPv6 address is placed
    // first, so it is tried first.
    list.count = 2;
    list.addresses[0] = v6;
    list.addresses[1] = A(2);
    Outcome out;
    Connect(&list, &out);
    // Only the case that opened an IPv6 socket has socket 1 waiting on it. Refusing it moves the
    // connect on to A(2) on socket 2.
    if (!c.no_ipv6) Finish(1, WSAECONNREFUSED);
    Finish(c.connected, 0);
    std::vector<NetAddress> tried;
    for (auto& [s, a] : test::TheScript().connects)
      tried.push_back(a);
    EXPECT_EQ(tried, c.tried) << c.name;
    EXPECT_EQ(out.result, 0) << c.name;
    EXPECT_EQ(out.socket, c.connected) << c.name;
    // `used` is the address that connected, so in both cases it is the IPv4 one.
    EXPECT_EQ(out.used, A(2)) << c.name;
  }
}

TEST_F(ConnectHostTest, AConnectThatSucceedsAtOnceNeedsNoWait) {
  // The script lets a connect to A(7) succeed within the connect call itself, so no event is
  // posted and no attempt timer is armed.
  test::TheScript().connect_at_once = {A(7)};
  HostAddressList list = ListOf({A(7)});
  Outcome out;
  Connect(&list, &out);
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(out.socket, 1);
  EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST_F(ConnectHostTest, AnEmptyOrBrokenAddressListFailsCleanly) {
  // 0 and -1 name no addresses at all, and 9 is one more than the eight a look-up keeps. Each case
  // must fail before any socket is opened.
  for (std::int16_t count : {0, -1, 9}) {
    HostAddressList list;
    list.count = count;
    Outcome out;
    Connect(&list, &out);
    EXPECT_EQ(out.result, -1) << count;
    EXPECT_EQ(out.socket, 0) << count;
  }
  EXPECT_TRUE(test::TheScript().opened.empty());
}

TEST_F(ConnectHostTest, StoppingTheThreadClosesTheAttemptAndItsTimer) {
  HostAddressList list = ListOf({A(1), A(2)});
  Outcome out;
  AsyncThread* t = Connect(&list, &out);
  // Stopped mid-attempt, the thread must write the failure, close socket 1, drop the attempt's
  // timer and free the attempt's wait-table slot.
  Async_DestroyThread(t);
  EXPECT_EQ(out.result, -1);
  EXPECT_EQ(out.socket, 0);
  ExpectEachClosedOnce({1});
  EXPECT_EQ(loop.activeTimers(), 0u);
  // Every slot must be back to socket -1, so none still waits on the closed attempt.
  for (const auto& slot : Wait_Table())
    EXPECT_EQ(slot.socket, -1);
}

// Over real sockets: a peer on its own thread that reads what it is sent and then
// answers with a body of its own.
class TransferTest : public test::NetTest {
 protected:
  // Net_Bind(1, 0) selects the direct binding, as DirectSocketTest checks, so these sockets are
  // real. The listener binds port 0 on the loopback, and getsockname reads back the free port the
  // system chose. `port` keeps it in network order, the order ConnectHostRequest::port takes.
  void SetUp() override {
    ASSERT_EQ(Net_Bind(1, 0), 0);
    listen_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listen_fd, reinterpret_cast<sockaddr*>(&in), sizeof in), 0);
    ASSERT_EQ(::listen(listen_fd, 4), 0);
    socklen_t len = sizeof in;
    ::getsockname(listen_fd, reinterpret_cast<sockaddr*>(&in), &len);
    port = in.sin_port;
  }
  void TearDown() override {
    // The peer thread uses listen_fd, so it is joined before that socket is closed. Tests that
    // start no peer leave it unjoinable.
    if (peer.joinable()) peer.join();
    ::close(listen_fd);
  }

  // The client: connect, send `request`, receive until the end.
  struct Client : FrameData {
    HostAddressList list;
    std::uint16_t port = 0;
    Socket socket = 0;
    std::string request;
    std::string* received = nullptr;
    // 99 is no result the tests expect. `last` holds the latest ReceiveSome result, and any value
    // up to 0 ends the receiving.
    int connected = 99, sent = 99, last = 99;
    char buffer[4096];
  };
  // Each call handles one state, pushes the frame for the next step and returns the state under
  // which it is called back when that frame finishes. That state is 1 after the connect, 2 after
  // the send and 3 after each receive.
  static int ClientFn(BrowserWindow*, int state, FrameDataPtr& data) {
    auto& c = FrameData_As<Client>(data);
    switch (state) {
      case STATE_INIT: {
        auto r = std::make_unique<ConnectHostRequest>();
        r->socket = &c.socket;
        r->list = &c.list;
        r->port = c.port;
        r->result = &c.connected;
        Async_PushFrame(ConnectHost, std::move(r));
        return 1;
      }
      case 1: {
        // A failed connect ends the client with nothing to close, since ConnectHost closes its own
        // failed attempts and leaves socket 0.
        if (c.connected != 0) return STATE_DONE;
        auto r = std::make_unique<SendAllRequest>();
        r->socket = c.socket;
        r->data = c.request.data();
        r->length = c.request.size();
        r->result = &c.sent;
        Async_PushFrame(SendAll, std::move(r));
        return 2;
      }
      case 2:
      // State 2 starts receiving. State 3 first keeps the bytes the last receive brought, then
      // asks for more into the same buffer.
      case 3: {
        if (state == 3) {
          // 0 (the peer closed) or less ends the loop and closes the socket.
          if (c.last <= 0) {
            CloseSocket(c.socket);
            return STATE_DONE;
          }
          c.received->append(c.buffer, static_cast<std::size_t>(c.last));
        }
        auto r = std::make_unique<ReceiveSomeRequest>();
        r->socket = c.socket;
        r->buffer = c.buffer;
        r->size = sizeof c.buffer;
        r->result = &c.last;
        Async_PushFrame(ReceiveSome, std::move(r));
        return 3;
      }
      // Any other state closes the socket if the connect gave one.
      default:
        if (c.socket != 0) CloseSocket(c.socket);
        return STATE_DONE;
    }
  }

  int listen_fd = -1;
  std::uint16_t port = 0;
  std::thread peer;
};

TEST_F(TransferTest, AWholeBufferGoesOutAndEverythingComesBackUntilTheEnd) {
  // Large enough that sending has to wait for the peer at least once.
  std::string request(8 * 1024 * 1024, '\0');
  // A period of 251 bytes, a prime, never lines up with power-of-two buffer sizes. A lost,
  // repeated or shifted chunk therefore changes the bytes compared at the end.
  for (std::size_t i = 0; i < request.size(); ++i)
    request[i] = static_cast<char>(i % 251);
  // The reply is 300000 bytes with a period of 241, so it also differs from the request's pattern.
  std::string reply(300000, '\0');
  for (std::size_t i = 0; i < reply.size(); ++i)
    reply[i] = static_cast<char>(i % 241);
  std::string heard;
  // The peer reads until it has the whole request, then writes the reply and closes. The close
  // makes the client's last receive return 0. The test reads `heard` only after join.
  peer = std::thread([&] {
    int fd = ::accept(listen_fd, nullptr, nullptr);
    char buf[65536];
    while (heard.size() < request.size()) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      heard.append(buf, static_cast<std::size_t>(n));
    }
    std::size_t at = 0;
    while (at < reply.size()) {
      ssize_t n = ::write(fd, reply.data() + at, reply.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });

  auto c = std::make_unique<Client>();
  // The list holds one address, the loopback in network order.
  c->list = ListOf({htonl(INADDR_LOOPBACK)});
  c->port = port;
  c->request = request;
  std::string received;
  c->received = &received;
  Start(ClientFn, std::move(c));
  // The client's thread ends once the reply has been received and its socket closed. 30 seconds
  // allows for the 8 MiB.
  ASSERT_TRUE(test::PumpUntil(
      loop, [&] { return !Async_AnyThreads(); }, std::chrono::seconds(30)));
  peer.join();
  EXPECT_EQ(heard.size(), request.size());
  EXPECT_TRUE(heard == request);
  EXPECT_EQ(received.size(), reply.size());
  EXPECT_TRUE(received == reply);
  // The client closed its socket, so the direct binding has none left open.
  EXPECT_EQ(DirectSockets_OpenCount(), 0);
}

TEST_F(TransferTest, ReceivingFromAConnectionTheServerClosedGivesZero) {
  // The peer accepts and closes at once, so the client's first receive returns 0 and nothing is
  // appended.
  peer = std::thread([&] { ::close(::accept(listen_fd, nullptr, nullptr)); });
  auto c = std::make_unique<Client>();
  c->list = ListOf({htonl(INADDR_LOOPBACK)});
  c->port = port;
  c->request = "x";
  std::string received;
  c->received = &received;
  Start(ClientFn, std::move(c));
  ASSERT_TRUE(test::PumpUntil(loop, [&] { return !Async_AnyThreads(); }));
  EXPECT_TRUE(received.empty());
}

TEST_F(TransferTest, ConnectAddressConnectsAnOpenSocketOrSaysItCannot) {
  struct Case {
    const char* name;
    bool listening;
    int result;
  } cases[] = {{"a listening port", true, 0}, {"a closed port", false, -1}};
  for (const auto& c : cases) {
    // In the second case the listener is closed, so the port refuses. listen_fd becomes -1, and
    // TearDown's close of it just fails.
    if (!c.listening) ::close(std::exchange(listen_fd, -1));
    // As a passive data connection does: an open socket, one address.
    Socket s = OpenSocket(NET_AF_INET, NET_SOCK_STREAM, NET_IPPROTO_TCP);
    int result = 99;
    auto r = std::make_unique<ConnectAddressRequest>();
    r->socket = s;
    r->peer.port = port;
    r->peer.addr = htonl(INADDR_LOOPBACK);
    r->result = &result;
    Start(ConnectAddress, std::move(r));
    ASSERT_TRUE(test::PumpUntil(loop, [&] { return !Async_AnyThreads(); })) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(CloseSocket(s), 0) << c.name;  // the socket stays the caller's
  }
}

TEST_F(TransferTest, DrainingSaysWhetherAKeptConnectionIsStillUsable) {
  int server_side = -1;
  // accept runs on the peer thread, which is joined after the connect, so server_side is set
  // before it is used.
  peer = std::thread([&] { server_side = ::accept(listen_fd, nullptr, nullptr); });
  Socket s = OpenSocket(NET_AF_INET, NET_SOCK_STREAM, NET_IPPROTO_TCP);
  NetSockAddrIn to;
  to.port = port;
  to.addr = htonl(INADDR_LOOPBACK);
  Sock_Connect(s, &to, sizeof to);
  peer.join();
  ASSERT_GE(server_side, 0);
  std::string junk(5000, 'j');
  ASSERT_EQ(::write(server_side, junk.data(), junk.size()), 5000);
  // Pumps until all 5000 bytes wait in the client's receive buffer, so the drain finds them.
  ASSERT_TRUE(test::PumpUntil(loop, [&] {
    std::uint32_t n = 0;
    return Sock_IoctlSocket(s, NET_FIONREAD, &n) == 0 && n == 5000;
  }));
  EXPECT_EQ(DrainSocket(s), 0);  // all thrown away; idle now
  std::uint32_t left = 99;
  Sock_IoctlSocket(s, NET_FIONREAD, &left);
  EXPECT_EQ(left, 0u);
  // Asks for close notices, so the test can wait until the peer's close has arrived before
  // draining again.
  ASSERT_EQ(Sock_AsyncSelect(s, notices_target, 1, NET_FD_CLOSE), 0);
  ::close(server_side);
  ASSERT_TRUE(test::PumpUntil(loop, [&] { return !EventsOf(s).empty(); }));
  EXPECT_EQ(DrainSocket(s), -1);  // ended: not reusable
  CloseSocket(s);
}

}  // namespace
}  // namespace kv
