// Transactions on conversations of their own: they never wait, their answer comes
// from the loop, and a missing service, a refused topic and a silent server each
// end them with their own status.
#include "ipc/oneshot.h"

#include <gtest/gtest.h>

#include <optional>

#include "ipc/ipc_peer_thread.h"
#include "support/test_loop.h"

namespace kv {
namespace {

class OneShotTest : public test::EngineTest {
 protected:
  std::optional<IpcResult> result;
  IpcOneShotDone Done() {
    return [this](const IpcResult& r) { result = r; };
  }
  test::ScopedRuntimeDir runtime;
  test::IpcPeerThread peer;
};

TEST_F(OneShotTest, AnswersComeFromTheLoopWithTheirStatus) {
  peer.Run([](IpcServer& s) {
    IpcServerHandlers h;
    h.on_connect = [](IpcConv, std::string_view topic) { return topic != "NO"; };
    h.on_request = [](IpcConv, std::uint32_t, std::string_view item,
                      std::uint16_t) -> std::optional<IpcReply> {
      if (item == "silent") return std::nullopt;  // never answered
      return IpcReply{item != "refuse", "re:" + std::string(item)};
    };
    h.on_poke = [](IpcConv, std::string_view, std::uint16_t, std::string_view data) {
      return data == "ok";
    };
    ASSERT_TRUE(s.Register("SVC", std::move(h)));
  });
  struct Row {
    const char* name;
    const char* service;
    const char* topic;
    IpcOneShotKind kind;
    const char* item;
    const char* data;
    IpcStatus want;
    const char* want_data;
  };
  const Row rows[] = {
      {"a request is answered", "svc", "T", IpcOneShotKind::kRequest, "x", "", IpcStatus::kOk,
       "re:x"},
      {"a refused request", "SVC", "T", IpcOneShotKind::kRequest, "refuse", "", IpcStatus::kRefused,
       ""},
      {"a poke acknowledged", "SVC", "T", IpcOneShotKind::kPoke, "i", "ok", IpcStatus::kOk, ""},
      {"a refused topic", "SVC", "NO", IpcOneShotKind::kPoke, "i", "ok", IpcStatus::kNoConversation,
       ""},
      {"no such service", "NONE", "T", IpcOneShotKind::kPoke, "i", "ok", IpcStatus::kNoConversation,
       ""},
  };
  for (const Row& row : rows) {
    result.reset();
    Ipc_SendOneShot(row.service, row.topic, row.kind, row.item, row.data, platform::Millis{1000},
                    Done());
    EXPECT_FALSE(result.has_value()) << row.name << ": never from inside the call";
    test::PumpUntil(loop, [&] { return result.has_value(); });
    EXPECT_EQ(result->status, row.want) << row.name;
    EXPECT_EQ(result->data, row.want_data) << row.name;
  }
  EXPECT_EQ(Ipc_OneShotsPending(), 0u);

  // A server that never answers: the time-out ends it, by the loop's clock.
  result.reset();
  Ipc_SendOneShot("SVC", "T", IpcOneShotKind::kRequest, "silent", "", platform::Millis{1000},
                  Done());
  loop.runUntilIdle();
  EXPECT_EQ(Ipc_OneShotsPending(), 1u);
  clock.advance(platform::Millis{1000});
  loop.runUntilIdle();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->status, IpcStatus::kTimedOut);

  // A cancelled one is never heard of again; finishing one waits for its answer.
  result.reset();
  IpcOneShotId id = Ipc_SendOneShot("SVC", "T", IpcOneShotKind::kRequest, "y", "",
                                    platform::Millis{1000}, Done());
  Ipc_CancelOneShot(id);
  loop.runUntilIdle();
  EXPECT_FALSE(result.has_value());
  id = Ipc_SendOneShot("SVC", "T", IpcOneShotKind::kRequest, "z", "", platform::Millis{1000},
                       Done());
  Ipc_FinishOneShot(id, clock.now() + platform::Millis{1000});
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->data, "re:z");
}

}  // namespace
}  // namespace kv
