// Conversations between a client and a server: opening on a service and topic,
// synchronous and asynchronous transactions, abandoning, disconnecting from either
// side, the registry of services, and a peer that breaks the frame limit.
//
// Servers run on a thread of their own: the client's synchronous calls (opening a
// conversation is one) wait on their connection alone, so a server on the client's
// own loop could never answer them.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "ipc/ipc.h"
#include "ipc/ipc_peer_thread.h"
#include "ipc/registry.h"
#include "ipc/runtime_dir.h"
#include "ipc/server.h"
#include "support/test_loop.h"

namespace kv {
namespace {

using Held = std::pair<IpcConv, std::uint32_t>;

struct Completion {
  IpcConv conv;
  std::uint32_t transaction;
  std::uintptr_t user;
  IpcStatus status;
  std::string data;
};

class ConversationTest : public test::EngineTest {
 protected:
  ~ConversationTest() override { Ipc_DisconnectAll(); }

  IpcClientHooks Hooks() {
    IpcClientHooks h;
    h.on_complete = [this](IpcConv c, std::uint32_t t, std::uintptr_t u, IpcStatus s,
                           std::string_view d) {
      completions.push_back({c, t, u, s, std::string(d)});
    };
    h.on_disconnect = [this](IpcConv c) { client_saw_end.push_back(c); };
    return h;
  }

  // Requests for "now" are answered at once, "refuse" refused at once, all others
  // held for Answer(). Only the topic "HTTP" is accepted.
  bool Serve(std::string_view name) {
    bool ok = false;
    peer.Run([&](IpcServer& s) {
      IpcServerHandlers h;
      h.on_connect = [](IpcConv, std::string_view topic) { return topic == "HTTP"; };
      h.on_request = [this](IpcConv c, std::uint32_t t, std::string_view item,
                            std::uint16_t) -> std::optional<IpcReply> {
        if (item == "now") return IpcReply{true, "at once"};
        held.Push({c, t});
        return std::nullopt;
      };
      h.on_disconnect = [this](IpcConv c) { server_saw_end.Push(c); };
      ok = s.Register(name, std::move(h));
    });
    return ok;
  }

  void Answer(Held h, IpcReply reply) {
    peer.Run([&](IpcServer& s) { s.Answer(h.first, h.second, reply); });
  }

  std::size_t ServerConversations() {
    std::size_t n = 0;
    peer.Run([&](IpcServer& s) { n = s.conversations(); });
    return n;
  }

  // The peer is declared last so that its thread stops before anything its
  // handlers write to goes away.
  test::ScopedRuntimeDir dir;
  test::Mailbox<Held> held;
  test::Mailbox<IpcConv> server_saw_end;
  std::vector<Completion> completions;
  std::vector<IpcConv> client_saw_end;
  test::IpcPeerThread peer;
};

TEST_F(ConversationTest, AsynchronousRequestsCompleteThroughTheLoopWithTheirUserValues) {
  ASSERT_TRUE(Serve("Answerer"));
  IpcConv conv = Ipc_Connect("answerer", "HTTP", Hooks());
  ASSERT_NE(conv, 0u);
  std::uint32_t first = Ipc_RequestAsync(conv, "GET", kIpcFormatText, 111);
  std::uint32_t second = Ipc_RequestAsync(conv, "GET", kIpcFormatText, 222);
  std::uint32_t third = Ipc_RequestAsync(conv, "now", kIpcFormatText, 333);
  ASSERT_TRUE(first && second && third);
  EXPECT_TRUE(completions.empty());  // never from inside the call
  ASSERT_TRUE(test::PumpUntil(loop, [&] { return completions.size() == 1; }));
  EXPECT_EQ(completions[0].user, 333u);
  EXPECT_EQ(completions[0].data, "at once");

  // Later answers, in the opposite order.
  ASSERT_TRUE(held.WaitCount(2));
  auto h = held.Items();
  Answer(h[1], {true, "two"});
  Answer(h[0], {false, "ignored"});
  ASSERT_TRUE(test::PumpUntil(loop, [&] { return completions.size() == 3; }));
  EXPECT_EQ(completions[1].transaction, second);
  EXPECT_EQ(completions[1].user, 222u);
  EXPECT_EQ(completions[1].status, IpcStatus::kOk);
  EXPECT_EQ(completions[1].data, "two");
  EXPECT_EQ(completions[2].transaction, first);
  EXPECT_EQ(completions[2].user, 111u);
  EXPECT_EQ(completions[2].status, IpcStatus::kRefused);
  EXPECT_EQ(completions[2].data, "");
}

TEST_F(ConversationTest, ServicesAreFoundWithoutRegardToCaseAndTopicsMustBeAccepted) {
  ASSERT_TRUE(Serve("DDEProxy"));
  EXPECT_NE(Ipc_Connect("ddeproxy", "HTTP"), 0u);
  EXPECT_NE(Ipc_Connect("DDEPROXY", "HTTP"), 0u);
  EXPECT_EQ(Ipc_Connect("DDEProxy", "FTP"), 0u);  // refused topic
  EXPECT_EQ(Ipc_Connect("Nobody", "HTTP"), 0u);   // no such service
  EXPECT_EQ(ServerConversations(), 2u);

  // One live server per name: a second registration is refused.
  IpcServer twin(loop);
  EXPECT_FALSE(twin.Register("ddeproxy", {}));

  EXPECT_TRUE(Ipc_ServiceRegistered("ddeProxy"));
  EXPECT_EQ(Ipc_ListServices(), std::vector<std::string>{"ddeproxy"});
  peer.Run([](IpcServer& s) { s.Unregister(); });
  EXPECT_FALSE(Ipc_ServiceRegistered("DDEProxy"));
  EXPECT_TRUE(Ipc_ListServices().empty());
}

TEST_F(ConversationTest, ASocketLeftByADeadServerIsReplaced) {
  ASSERT_TRUE(Ipc_EnsureRuntimeDirectory());
  auto path = *Ipc_ServicePath("Phoenix");
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);  // bound, never listened: what a crashed server leaves
  EXPECT_FALSE(Ipc_ServiceRegistered("Phoenix"));
  ASSERT_TRUE(Serve("Phoenix"));
  EXPECT_NE(Ipc_Connect("phoenix", "HTTP"), 0u);
}

TEST_F(ConversationTest, EitherSideSeesTheOtherDisconnect) {
  ASSERT_TRUE(Serve("Ends"));
  IpcConv a = Ipc_Connect("Ends", "HTTP", Hooks());
  IpcConv b = Ipc_Connect("Ends", "HTTP", Hooks());
  ASSERT_TRUE(a && b);
  ASSERT_NE(Ipc_RequestAsync(b, "GET", kIpcFormatText, 1), 0u);
  ASSERT_TRUE(held.WaitCount(1));
  Held b_request = held.Items()[0];

  // The client ends a: the server is told, the client's own hook is not.
  Ipc_Disconnect(a);
  EXPECT_FALSE(Ipc_IsConnected(a));
  ASSERT_TRUE(server_saw_end.WaitCount(1));
  RunUntilIdle();
  EXPECT_TRUE(client_saw_end.empty());

  // The server ends b: the client is told from its loop, and b is dead from then on.
  peer.Run([&](IpcServer& s) { s.Disconnect(b_request.first); });
  EXPECT_TRUE(Ipc_IsConnected(b));  // nothing is seen before the loop runs
  ASSERT_TRUE(test::PumpUntil(loop, [&] { return !client_saw_end.empty(); }));
  EXPECT_EQ(client_saw_end, std::vector<IpcConv>{b});
  EXPECT_TRUE(completions.empty());  // the outstanding request just ends with it
  EXPECT_FALSE(Ipc_IsConnected(b));
  EXPECT_EQ(Ipc_RequestAsync(b, "GET", kIpcFormatText, 2), 0u);
  bool answered = true;
  peer.Run([&](IpcServer& s) { answered = s.Answer(b_request.first, b_request.second, {}); });
  EXPECT_FALSE(answered);
  EXPECT_EQ(server_saw_end.Items().size(), 1u);  // its own disconnect is not reported back
}

TEST_F(ConversationTest, AbandonedRequestsAreDroppedWhenTheirAnswersCome) {
  ASSERT_TRUE(Serve("Patient"));
  IpcConv conv = Ipc_Connect("Patient", "HTTP", Hooks());
  std::uint32_t t1 = Ipc_RequestAsync(conv, "GET", kIpcFormatText, 1);
  std::uint32_t t2 = Ipc_RequestAsync(conv, "GET", kIpcFormatText, 2);
  std::uint32_t t3 = Ipc_RequestAsync(conv, "GET", kIpcFormatText, 3);
  ASSERT_TRUE(held.WaitCount(3));
  Ipc_Abandon(conv, t2);
  for (Held h : held.Items())
    Answer(h, {true, "x"});
  // A request answered at once marks the point where all earlier answers are in.
  Ipc_RequestAsync(conv, "now", kIpcFormatText, 9);
  ASSERT_TRUE(
      test::PumpUntil(loop, [&] { return !completions.empty() && completions.back().user == 9; }));
  ASSERT_EQ(completions.size(), 3u);
  EXPECT_EQ(completions[0].transaction, t1);
  EXPECT_EQ(completions[1].transaction, t3);

  completions.clear();
  held.Clear();
  Ipc_RequestAsync(conv, "GET", kIpcFormatText, 4);
  Ipc_RequestAsync(conv, "GET", kIpcFormatText, 5);
  ASSERT_TRUE(held.WaitCount(2));
  Ipc_Abandon(conv, 0);  // all of them
  for (Held h : held.Items())
    Answer(h, {true, "x"});
  Ipc_RequestAsync(conv, "now", kIpcFormatText, 9);
  ASSERT_TRUE(test::PumpUntil(loop, [&] { return !completions.empty(); }));
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_EQ(completions[0].user, 9u);
  EXPECT_TRUE(Ipc_IsConnected(conv));
}

TEST_F(ConversationTest, AFrameAboveTheLimitEndsTheConnection) {
  ASSERT_TRUE(Serve("Strict"));
  IpcConv conv = Ipc_Connect("Strict", "HTTP", Hooks());
  ASSERT_NE(conv, 0u);

  // The client refuses to build one.
  EXPECT_EQ(Ipc_Poke(conv, "GET", kIpcFormatText, std::string(kIpcMaxFrameBody, 'x'),
                     platform::Millis{0}),
            IpcStatus::kTooLarge);
  EXPECT_TRUE(Ipc_IsConnected(conv));

  // A raw peer that announces one is cut off as soon as its length arrives.
  int fd = Ipc_ConnectToService("Strict");
  ASSERT_GE(fd, 0);
  std::string bytes;
  IpcFrame_Encode(
      {IpcFrameType::kHello, IpcFrameStatus::kOk, kIpcProtocolVersion, 0, "Strict", "HTTP"}, bytes);
  std::uint32_t huge = kIpcMaxFrameBody + 1;
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<char>(huge >> (8 * i)));
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ASSERT_TRUE(server_saw_end.WaitCount(1));
  char buf[64];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) {
  }
  EXPECT_EQ(n, 0);  // the peer sees the end
  ::close(fd);
  EXPECT_EQ(ServerConversations(), 1u);  // the other conversation goes on
  EXPECT_TRUE(Ipc_IsConnected(conv));
}

// Synchronous transactions, against a server that answers by item.
class SyncConversationTest : public test::EngineTest {
 protected:
  void SetUp() override {
    bool ok = false;
    peer.Run([&](IpcServer& s) {
      IpcServerHandlers h;
      h.on_request = [this, &s](IpcConv c, std::uint32_t t, std::string_view item,
                                std::uint16_t format) -> std::optional<IpcReply> {
        if (item == "silent") return std::nullopt;  // never answered
        if (item == "both") {
          // Answer the held asynchronous request first, then this one.
          s.Answer(later.first, later.second, {true, "async"});
          return IpcReply{true, "sync"};
        }
        if (item == "later") {
          later = {c, t};
          return std::nullopt;
        }
        return IpcReply{format == kIpcFormatText, "item " + std::string(item)};
      };
      h.on_poke = [this](IpcConv, std::string_view, std::uint16_t, std::string_view data) {
        pokes.push_back(std::string(data));
        return data != "refuse";
      };
      h.on_execute = [](IpcConv, std::string_view command) { return command == "[Go]"; };
      ok = s.Register("Sync", std::move(h));
    });
    ASSERT_TRUE(ok);
  }
  void TearDown() override { Ipc_DisconnectAll(); }

  test::ScopedRuntimeDir dir;
  std::vector<std::string> pokes;                 // the peer's thread only
  std::pair<IpcConv, std::uint32_t> later{0, 0};  // the peer's thread only
  test::IpcPeerThread peer;
};

TEST_F(SyncConversationTest, RequestPokeAndExecuteWaitForTheirAnswers) {
  IpcConv conv = Ipc_Connect("sync", "any");
  ASSERT_NE(conv, 0u);
  IpcResult r = Ipc_Request(conv, "WWW_Version", kIpcFormatText, platform::Millis{5000});
  EXPECT_EQ(r.status, IpcStatus::kOk);
  EXPECT_EQ(r.data, "item WWW_Version");
  EXPECT_EQ(Ipc_Request(conv, "x", 2, platform::Millis{5000}).status, IpcStatus::kRefused);
  EXPECT_EQ(Ipc_Poke(conv, "GET", kIpcFormatText, "abc", platform::Millis{5000}), IpcStatus::kOk);
  EXPECT_EQ(Ipc_Poke(conv, "GET", kIpcFormatText, "refuse", platform::Millis{5000}),
            IpcStatus::kRefused);
  EXPECT_EQ(Ipc_Execute(conv, "[Go]", platform::Millis{5000}), IpcStatus::kOk);
  EXPECT_EQ(Ipc_Execute(conv, "[Stop]", platform::Millis{5000}), IpcStatus::kRefused);
  peer.Run([&](IpcServer&) { EXPECT_EQ(pokes, (std::vector<std::string>{"abc", "refuse"})); });
  EXPECT_EQ(Ipc_Request(0, "x", 1, platform::Millis{0}).status, IpcStatus::kNoConversation);
}

TEST_F(SyncConversationTest, AnUnansweredCallTimesOutAndItsLateAnswerIsDropped) {
  IpcConv conv = Ipc_Connect("Sync", "HTTP");
  ASSERT_NE(conv, 0u);
  // The test's clock stands still, so a zero time-out looks once and gives up.
  EXPECT_EQ(Ipc_Request(conv, "silent", kIpcFormatText, platform::Millis{0}).status,
            IpcStatus::kTimedOut);
  EXPECT_EQ(Ipc_Request(conv, "later", kIpcFormatText, platform::Millis{0}).status,
            IpcStatus::kTimedOut);
  peer.Run([&](IpcServer& s) { s.Answer(later.first, later.second, {true, "too late"}); });
  IpcResult next = Ipc_Request(conv, "next", kIpcFormatText, platform::Millis{5000});
  EXPECT_EQ(next.status, IpcStatus::kOk);
  EXPECT_EQ(next.data, "item next");
  EXPECT_TRUE(Ipc_IsConnected(conv));
}

TEST_F(SyncConversationTest, AnAsynchronousAnswerDuringASynchronousCallWaitsForTheLoop) {
  std::vector<std::string> seen;
  IpcClientHooks hooks;
  hooks.on_complete = [&](IpcConv, std::uint32_t, std::uintptr_t user, IpcStatus,
                          std::string_view data) {
    seen.push_back(std::to_string(user) + ":" + std::string(data));
  };
  IpcConv conv = Ipc_Connect("Sync", "HTTP", hooks);
  ASSERT_NE(conv, 0u);
  ASSERT_NE(Ipc_RequestAsync(conv, "later", kIpcFormatText, 77), 0u);
  // A synchronous call behind it on the same connection: by its answer the server
  // holds the asynchronous request.
  EXPECT_EQ(Ipc_Request(conv, "ping", kIpcFormatText, platform::Millis{5000}).data, "item ping");
  IpcResult r = Ipc_Request(conv, "both", kIpcFormatText, platform::Millis{5000});
  EXPECT_EQ(r.data, "sync");
  EXPECT_TRUE(seen.empty());  // not from inside the synchronous call
  RunUntilIdle();
  EXPECT_EQ(seen, std::vector<std::string>{"77:async"});
}

TEST_F(SyncConversationTest, AServerThatGoesAwayEndsAWaitingCall) {
  IpcConv conv = Ipc_Connect("Sync", "HTTP");
  ASSERT_NE(conv, 0u);
  peer.Post([](IpcServer& s) { s.Unregister(); });  // ends every conversation
  EXPECT_EQ(Ipc_Request(conv, "silent", kIpcFormatText, platform::Millis{60000}).status,
            IpcStatus::kDisconnected);
  RunUntilIdle();
  EXPECT_FALSE(Ipc_IsConnected(conv));
}

}  // namespace
}  // namespace kv
