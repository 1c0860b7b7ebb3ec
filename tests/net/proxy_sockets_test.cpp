// The proxy binding against a scripted proxy server: an IPC server on a thread of
// its own that records what is poked and answers requests only when the test says.
#include "net/proxy_sockets.h"

#include <gtest/gtest.h>

#include "ipc/ipc_peer_thread.h"
#include "net/net_test_support.h"

namespace kv {
namespace {

using Held = std::pair<IpcConv, std::uint32_t>;
constexpr unsigned kNotice = 1500;

std::string Block(std::string_view bytes) {
  return Proxy_EncodeBlock(bytes);
}

class ProxySocketTest : public test::NetTest {
 protected:
  void SetUp() override {
    Prefs().dde_proxy_server = "TestProxy";
    bool ok = false;
    peer.Run([&](IpcServer& s) {
      IpcServerHandlers h;
      h.on_connect = [this](IpcConv c, std::string_view topic) {
        opened.Push(c);
        return topic == "HTTP";
      };
      h.on_poke = [this](IpcConv, std::string_view item, std::uint16_t format,
                         std::string_view data) {
        pokes.Push(std::string(data));
        return item == "GET" && format == kIpcFormatText;
      };
      h.on_request = [this](IpcConv c, std::uint32_t t, std::string_view,
                            std::uint16_t) -> std::optional<IpcReply> {
        requests.Push({c, t});
        return std::nullopt;
      };
      h.on_disconnect = [this](IpcConv c) { ended.Push(c); };
      ok = s.Register("testproxy", std::move(h));
    });
    ASSERT_TRUE(ok);
    ASSERT_EQ(Net_Bind(0, 1), 0);
    ASSERT_TRUE(Net_IsProxyMode());
  }

  // socket + connect, with notices for `events` going to the test's target.
  Socket Open(long events = NET_FD_READ | NET_FD_CLOSE) {
    Socket s = Sock_Socket(NET_AF_INET, NET_SOCK_STREAM, NET_IPPROTO_TCP);
    EXPECT_GT(s, 0);
    EXPECT_EQ(Sock_Connect(s, nullptr, 16), 0);
    EXPECT_EQ(Sock_AsyncSelect(s, notices_target, kNotice, events), 0);
    return s;
  }

  void Answer(Held h, const std::string& data) {
    peer.Run([&](IpcServer& s) { s.Answer(h.first, h.second, {true, data}); });
  }
  void DropConversation(IpcConv c) {
    peer.Run([&](IpcServer& s) { s.Disconnect(c); });
  }
  bool WaitForEvent(Socket s, long event) {
    return test::PumpUntil(loop, [&] {
      for (const auto& n : notices)
        if (n.socket == s && n.event == event) return true;
      return false;
    });
  }
  int Recv(Socket s, std::string* out, std::size_t size = 65536) {
    std::string buf(size, '\0');
    int n = Sock_Recv(s, buf, 0);
    if (n > 0) out->append(buf, 0, static_cast<std::size_t>(n));
    return n;
  }

  test::ScopedRuntimeDir dir;
  test::Mailbox<IpcConv> opened;
  test::Mailbox<std::string> pokes;
  test::Mailbox<Held> requests;
  test::Mailbox<IpcConv> ended;
  test::IpcPeerThread peer;  // last: its thread stops before the mailboxes go
};

TEST_F(ProxySocketTest, RecvHandsOutABlockInPiecesAndAsksForMoreOnlyWhenItIsDrained) {
  Socket s = Open();
  EXPECT_EQ(s, PROXY_SOCKET);
  ASSERT_TRUE(requests.WaitCount(1));  // asking for FD_READ asked the server for data

  std::string got;
  EXPECT_EQ(Recv(s, &got), -1);  // nothing yet: would block
  EXPECT_EQ(Sock_GetLastError(), WSAEWOULDBLOCK);

  Answer(requests.Items()[0], Block("hello world"));
  ASSERT_TRUE(WaitForEvent(s, NET_FD_READ));
  notices.clear();
  EXPECT_EQ(Recv(s, &got, 5), 5);
  EXPECT_EQ(got, "hello");
  RunUntilIdle();
  EXPECT_EQ(EventsOf(s), std::vector<long>{NET_FD_READ});  // more is waiting
  EXPECT_EQ(requests.Items().size(), 1u);                  // not drained yet: no new request
  EXPECT_EQ(Recv(s, &got), 6);
  EXPECT_EQ(got, "hello world");
  ASSERT_TRUE(requests.WaitCount(2));  // drained: the next request went out

  // A length field larger than the block is cut to what came.
  std::string overlong = Block("abcdef").substr(0, 5);  // says 6, carries 3
  Answer(requests.Items()[1], overlong);
  ASSERT_TRUE(WaitForEvent(s, NET_FD_READ));
  EXPECT_EQ(Recv(s, &got), 3);
  EXPECT_EQ(got, "hello worldabc");

  // An answer without bytes is the end of data: 0 once, then "would block".
  ASSERT_TRUE(requests.WaitCount(3));
  Answer(requests.Items()[2], "");
  ASSERT_TRUE(WaitForEvent(s, NET_FD_CLOSE));
  EXPECT_EQ(Recv(s, &got), 0);
  EXPECT_EQ(Recv(s, &got), -1);
  EXPECT_EQ(Sock_GetLastError(), WSAEWOULDBLOCK);
  ASSERT_TRUE(ended.WaitCount(1));  // and the conversation was ended
  EXPECT_EQ(Sock_CloseSocket(s), 0);
}

TEST_F(ProxySocketTest, AForeignSocketValueIsRefusedAsNotASocket) {
  Socket own = Open();
  std::uint32_t arg = 1;
  char buf[8];
  for (Socket foreign : {0, PROXY_SOCKET - 1, own + 1, 99999}) {
    struct Entry {
      const char* name;
      int result;
    } entries[] = {
        {"recv", Sock_Recv(foreign, buf, 0)},
        {"send", Sock_Send(foreign, std::span<const char>("x", 1), 0)},
        {"connect", Sock_Connect(foreign, nullptr, 16)},
        {"WSAAsyncSelect", Sock_AsyncSelect(foreign, notices_target, kNotice, NET_FD_READ)},
        {"setsockopt", Sock_SetSockOpt(foreign, NET_SOL_SOCKET, NET_SO_LINGER, "\0\0\0\0")},
        {"ioctlsocket", Sock_IoctlSocket(foreign, NET_FIONBIO, &arg)},
        {"closesocket", Sock_CloseSocket(foreign)},
    };
    for (const auto& e : entries) {
      EXPECT_EQ(e.result, -1) << e.name << " on " << foreign;
    }
    // Not "would block": a caller must not wait for an event that cannot come.
    EXPECT_EQ(Sock_GetLastError(), WSAENOTSOCK) << foreign;
  }
  EXPECT_EQ(Sock_IoctlSocket(own, NET_FIONBIO, &arg), 0);
  EXPECT_EQ(ProxySockets_OpenCount(), 1);
}

TEST_F(ProxySocketTest, ABlockShorterThanItsLengthFieldEndsTheConnection) {
  Socket s = Open();
  ASSERT_TRUE(requests.WaitCount(1));
  Answer(requests.Items()[0], std::string(1, '\x05'));
  ASSERT_TRUE(WaitForEvent(s, NET_FD_CLOSE));
  std::string got;
  EXPECT_EQ(Recv(s, &got), -1);
  EXPECT_EQ(Sock_GetLastError(), WSAECONNRESET);
  ASSERT_TRUE(ended.WaitCount(1));
}

TEST_F(ProxySocketTest, ABlockLargerThanTheClassicBufferArrivesWhole) {
  Socket s = Open();
  ASSERT_TRUE(requests.WaitCount(1));
  std::string big(10000, 'b');
  big[9999] = 'e';
  Answer(requests.Items()[0], Block(big));
  ASSERT_TRUE(WaitForEvent(s, NET_FD_READ));
  std::string got;
  EXPECT_EQ(Recv(s, &got), 10000);
  EXPECT_EQ(got, big);
}

// The conversation ending before the answer said it was complete is a cut answer:
// the bytes that came are handed out, then every recv fails, so no reader takes
// the answer for a whole one.
TEST_F(ProxySocketTest, TheEndIsHandedOutOnlyAfterTheBytesAlreadyReceived) {
  Socket s = Open();
  ASSERT_TRUE(requests.WaitCount(1));
  Held h = requests.Items()[0];
  peer.Run([&](IpcServer& srv) {
    srv.Answer(h.first, h.second, {true, Block("last words")});
    srv.Disconnect(h.first);
  });
  ASSERT_TRUE(WaitForEvent(s, NET_FD_CLOSE));
  std::string got;
  EXPECT_EQ(Recv(s, &got, 4), 4);
  EXPECT_EQ(Recv(s, &got), 6);
  EXPECT_EQ(got, "last words");
  EXPECT_EQ(Recv(s, &got), -1);
  EXPECT_EQ(Sock_GetLastError(), WSAECONNRESET);
  EXPECT_EQ(Recv(s, &got), -1);
  EXPECT_EQ(Sock_GetLastError(), WSAECONNRESET);
}

// How the proxy server says the answer ended, and what a reader then gets.
TEST_F(ProxySocketTest, EndNotesEndTheDataWithTheErrorTheyName) {
  struct Case {
    const char* name;
    std::string block;
    int result;  // of the recv after the bytes
    int error;
    std::string bytes;  // handed out before the end
  } cases[] = {
      {"complete, with the last bytes", Proxy_EncodeEnd(ProxyEnd::kComplete, "tail"), 0, 0, "tail"},
      {"no address; the page is dropped", Proxy_EncodeEnd(ProxyEnd::kNoAddress, "<h1>502</h1>"), -1,
       WSAHOST_NOT_FOUND, ""},
      {"look-up timed out", Proxy_EncodeEnd(ProxyEnd::kLookupTimedOut), -1, WSATRY_AGAIN, ""},
      {"cannot connect", Proxy_EncodeEnd(ProxyEnd::kCannotConnect), -1, WSAECONNREFUSED, ""},
      {"cannot send", Proxy_EncodeEnd(ProxyEnd::kCannotSend), -1, WSAECONNABORTED, ""},
      {"no data in time", Proxy_EncodeEnd(ProxyEnd::kNoDataInTime), -1, WSAETIMEDOUT, ""},
      {"closed early", Proxy_EncodeEnd(ProxyEnd::kClosed), -1, WSAECONNRESET, ""},
      {"malformed", Proxy_EncodeEnd(ProxyEnd::kMalformed), -1, NET_EBADANSWER, ""},
      {"too large", Proxy_EncodeEnd(ProxyEnd::kTooLarge), -1, NET_ETOOLARGE, ""},
      {"a note this reader does not know is a cut answer", Block("") + "end=later-word", -1,
       WSAECONNRESET, ""},
  };
  for (const Case& c : cases) {
    requests.Clear();
    notices.clear();
    Socket s = Open();
    ASSERT_TRUE(requests.WaitCount(1)) << c.name;
    Answer(requests.Items()[0], c.block);
    ASSERT_TRUE(WaitForEvent(s, NET_FD_CLOSE)) << c.name;
    std::string got;
    if (!c.bytes.empty()) {
      EXPECT_EQ(Recv(s, &got), static_cast<int>(c.bytes.size())) << c.name;
    }
    EXPECT_EQ(got, c.bytes) << c.name;
    EXPECT_EQ(Recv(s, &got), c.result) << c.name;
    if (c.error != 0) {
      EXPECT_EQ(Sock_GetLastError(), c.error) << c.name;
    }
    EXPECT_EQ(Sock_CloseSocket(s), 0);
  }
}

TEST_F(ProxySocketTest, RecvReturnsItsBytesEvenWhenTheNextRequestCannotBeSent) {
  Socket s = Open();
  ASSERT_TRUE(requests.WaitCount(1));
  Held h = requests.Items()[0];
  Answer(h, Block("kept"));
  ASSERT_TRUE(WaitForEvent(s, NET_FD_READ));
  // The server goes away before the client's loop has seen it: asking for the next
  // block fails inside this recv.
  DropConversation(h.first);
  std::string got;
  EXPECT_EQ(Recv(s, &got), 4);
  EXPECT_EQ(got, "kept");
  EXPECT_EQ(Recv(s, &got), -1);
  EXPECT_EQ(Sock_GetLastError(), WSAECONNRESET);
}

TEST_F(ProxySocketTest, AStaleDisconnectOrLateDataLeavesTheNewSocketAlone) {
  Socket a = Open();
  IpcConv old_conv = ProxySockets_Conversation(a);
  ASSERT_NE(old_conv, 0u);
  ASSERT_EQ(Sock_CloseSocket(a), 0);
  ASSERT_TRUE(ended.WaitCount(1));

  Socket b = Open();
  EXPECT_NE(b, a);  // a closed socket's value is not handed out again at once
  ASSERT_TRUE(requests.WaitCount(2));
  notices.clear();
  Proxy_OnDisconnect(old_conv);
  Proxy_OnData(old_conv, Block("not for b"));
  RunUntilIdle();
  EXPECT_TRUE(EventsOf(b).empty());
  std::string got;
  EXPECT_EQ(Recv(b, &got), -1);
  EXPECT_EQ(Sock_GetLastError(), WSAEWOULDBLOCK);
  EXPECT_NE(ProxySockets_Conversation(b), 0u);

  Answer(requests.Items()[1], Block("for b"));
  ASSERT_TRUE(WaitForEvent(b, NET_FD_READ));
  EXPECT_EQ(Recv(b, &got), 5);
  EXPECT_EQ(got, "for b");
}

TEST_F(ProxySocketTest, SeveralSocketsAreOpenAtOnceEachWithItsOwnConversation) {
  Socket a = Open();
  Socket b = Open();  // does not cut a
  ASSERT_NE(a, b);
  ASSERT_TRUE(requests.WaitCount(2));
  EXPECT_NE(ProxySockets_Conversation(a), ProxySockets_Conversation(b));
  EXPECT_TRUE(ended.Items().empty());

  auto held = requests.Items();
  // The requests arrive in the order the sockets asked.
  Answer(held[1], Block("to b"));
  Answer(held[0], Block("to a"));
  ASSERT_TRUE(WaitForEvent(a, NET_FD_READ));
  ASSERT_TRUE(WaitForEvent(b, NET_FD_READ));
  std::string from_a, from_b;
  EXPECT_EQ(Recv(a, &from_a), 4);
  EXPECT_EQ(Recv(b, &from_b), 4);
  EXPECT_EQ(from_a, "to a");
  EXPECT_EQ(from_b, "to b");

  ASSERT_EQ(Sock_CloseSocket(b), 0);
  ASSERT_TRUE(ended.WaitCount(1));
  ASSERT_TRUE(requests.WaitCount(3));  // a asked for its next block and goes on
  Answer(requests.Items()[2], Block("more"));
  ASSERT_TRUE(test::PumpUntil(loop, [&] { return Recv(a, &from_a) == 4; }));
  EXPECT_EQ(from_a, "to amore");
}

TEST_F(ProxySocketTest, ASendLongerThanOneBlockGoesOutAsSeveralBlocks) {
  Socket s = Open(NET_FD_WRITE);
  std::string data(70000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i * 7 + i / 256);
  EXPECT_EQ(Sock_Send(s, data, 0), 70000);
  auto blocks = pokes.Items();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].size(), 2u + 65535);
  EXPECT_EQ(blocks[0].substr(0, 2), "\xff\xff");
  EXPECT_EQ(blocks[1].size(), 2u + 4465);
  EXPECT_EQ(blocks[1].substr(0, 2), std::string("\x71\x11", 2));  // 4465 little-endian
  EXPECT_EQ(blocks[0].substr(2) + blocks[1].substr(2), data);
  RunUntilIdle();
  EXPECT_EQ(EventsOf(s), std::vector<long>{NET_FD_WRITE});

  EXPECT_EQ(Sock_Send(s, std::span<const char>("GET", 3), 0), 3);
  ASSERT_EQ(pokes.Items().size(), 3u);
  EXPECT_EQ(pokes.Items()[2], std::string("\x03\x00GET", 5));
}

TEST_F(ProxySocketTest, AfterTheConversationEndsSendAndConnectFailAsNotConnected) {
  Socket s = Open();
  ASSERT_TRUE(requests.WaitCount(1));
  DropConversation(requests.Items()[0].first);
  ASSERT_TRUE(WaitForEvent(s, NET_FD_CLOSE));
  EXPECT_EQ(Sock_Send(s, std::span<const char>("x", 1), 0), -1);
  EXPECT_EQ(Sock_GetLastError(), WSAENOTCONN);
  EXPECT_EQ(Sock_Connect(s, nullptr, 16), -1);
  EXPECT_EQ(Sock_GetLastError(), WSAENOTCONN);
  std::string got;
  EXPECT_EQ(Recv(s, &got), -1);
  EXPECT_EQ(Sock_GetLastError(), WSAECONNRESET);
}

TEST_F(ProxySocketTest, AFirstRequestThatCannotBeSentEndsTheStreamInsteadOfHanging) {
  Socket s = Sock_Socket(NET_AF_INET, NET_SOCK_STREAM, NET_IPPROTO_TCP);
  ASSERT_TRUE(opened.WaitCount(1));
  ASSERT_EQ(Sock_Connect(s, nullptr, 16), 0);
  DropConversation(opened.Items()[0]);  // the client's loop has not seen it yet
  EXPECT_EQ(Sock_AsyncSelect(s, notices_target, kNotice, NET_FD_READ | NET_FD_CLOSE), -1);
  std::string got;
  EXPECT_EQ(Recv(s, &got), -1);
  EXPECT_EQ(Sock_GetLastError(), WSAECONNRESET);
}

TEST_F(ProxySocketTest, NoticesGoOutOnlyForTheEventsAskedFor) {
  Socket s = Sock_Socket(NET_AF_INET, NET_SOCK_STREAM, NET_IPPROTO_TCP);
  ASSERT_EQ(Sock_AsyncSelect(s, notices_target, kNotice, NET_FD_CONNECT), 0);
  ASSERT_EQ(Sock_Connect(s, nullptr, 16), 0);
  EXPECT_EQ(Sock_Send(s, std::span<const char>("x", 1), 0), 1);  // no FD_WRITE asked
  RunUntilIdle();
  EXPECT_EQ(EventsOf(s), std::vector<long>{NET_FD_CONNECT});
  EXPECT_TRUE(requests.Items().empty());  // no FD_READ asked: no request either

  ASSERT_EQ(Sock_AsyncSelect(s, notices_target, 0, 0), 0);  // notifications off
  ASSERT_EQ(Sock_AsyncSelect(s, notices_target, kNotice, NET_FD_READ), 0);
  ASSERT_TRUE(requests.WaitCount(1));
  ASSERT_EQ(Sock_AsyncSelect(s, notices_target, kNotice, NET_FD_READ), 0);
  RunUntilIdle();
  EXPECT_EQ(requests.Items().size(), 1u);  // one outstanding request at a time
}

TEST_F(ProxySocketTest, ClosingEndsTheConversationAndTheSocket) {
  Socket s = Open();
  ASSERT_TRUE(requests.WaitCount(1));
  EXPECT_EQ(Sock_CloseSocket(s), 0);
  ASSERT_TRUE(ended.WaitCount(1));
  EXPECT_EQ(Sock_CloseSocket(s), -1);
  EXPECT_EQ(Sock_GetLastError(), WSAENOTSOCK);
  // A late answer to the closed socket's request goes nowhere.
  Answer(requests.Items()[0], Block("late"));
  RunUntilIdle();
  EXPECT_EQ(ProxySockets_OpenCount(), 0);
}

TEST_F(ProxySocketTest, WithoutAProxyServerSocketFails) {
  Prefs().dde_proxy_server = "NobodyServesThis";
  EXPECT_EQ(Sock_Socket(NET_AF_INET, NET_SOCK_STREAM, NET_IPPROTO_TCP), -1);
  EXPECT_EQ(Sock_GetLastError(), WSAECONNREFUSED);
}

}  // namespace
}  // namespace kv
