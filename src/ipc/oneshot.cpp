// Transactions on conversations of their own; see oneshot.h.
#include "ipc/oneshot.h"

#include <map>
#include <memory>

#include "ipc/channel.h"
#include "ipc/runtime_dir.h"
#include "platform/event_loop.h"

namespace kv {

namespace {

// The one transaction of a conversation; any number will do, it is alone.
constexpr std::uint32_t kTransaction = 1;

// Lives in the active map from Ipc_SendOneShot until Finish. `timer` is either the time-out or the
// zero-delay timer of a deferred failure; 0 when none is pending.
struct OneShot {
  IpcOneShotId id = 0;
  std::shared_ptr<IpcChannel> channel;
  platform::TimerId timer = 0;
  IpcOneShotDone done;
};

struct State {
  std::map<IpcOneShotId, std::shared_ptr<OneShot>> active;
  IpcOneShotId next_id = 1;
};

State& S() {
  static State state;
  return state;
}

// Erasing first makes repeat calls no-ops, such as a time-out after the reply or a close after the
// reply. The local shared_ptr keeps the shot alive. Close runs no handler, so no second
// kDisconnected finish follows. `done` runs last, after all cleanup.
void Finish(IpcOneShotId id, IpcResult result) {
  auto it = S().active.find(id);
  if (it == S().active.end()) return;
  std::shared_ptr<OneShot> shot = it->second;
  S().active.erase(it);
  if (shot->timer != 0) platform::eventLoop().stopTimer(shot->timer);
  if (shot->channel) shot->channel->Close();
  if (shot->done) shot->done(result);
}

// What a frame from the server means for the transaction, if anything yet.
std::optional<IpcResult> Outcome(const IpcFrame& frame) {
  // An accepted hello gives no outcome yet; waiting goes on for the reply.
  if (frame.type == IpcFrameType::kHelloAck && frame.status != IpcFrameStatus::kOk) {
    return IpcResult{IpcStatus::kNoConversation, {}};
  }
  if (frame.type == IpcFrameType::kReply && frame.transaction == kTransaction) {
    if (frame.status != IpcFrameStatus::kOk) return IpcResult{IpcStatus::kRefused, {}};
    return IpcResult{IpcStatus::kOk, frame.data};
  }
  return std::nullopt;
}

// A failure known at once still completes from the loop, like every answer.
void FinishLater(IpcOneShotId id, IpcStatus status) {
  auto it = S().active.find(id);
  if (it == S().active.end()) return;
  it->second->timer = platform::eventLoop().startTimer(
      platform::Millis{0}, platform::TimerKind::OneShot, [id, status](platform::TimerId) {
        auto found = S().active.find(id);
        if (found != S().active.end()) found->second->timer = 0;
        Finish(id, {status, {}});
      });
}

}  // namespace

IpcOneShotId Ipc_SendOneShot(std::string_view service, std::string_view topic, IpcOneShotKind kind,
                             std::string_view item, std::string_view data, platform::Millis timeout,
                             IpcOneShotDone done) {
  State& s = S();
  auto shot = std::make_shared<OneShot>();
  shot->id = s.next_id++;
  shot->done = std::move(done);
  IpcOneShotId id = shot->id;
  // Registered before any failure path, so FinishLater can find it.
  s.active[id] = shot;

  IpcFrame hello;
  hello.type = IpcFrameType::kHello;
  hello.format = kIpcProtocolVersion;
  hello.item = service;
  hello.data = topic;
  IpcFrame transaction;
  transaction.type =
      kind == IpcOneShotKind::kRequest ? IpcFrameType::kRequest : IpcFrameType::kPoke;
  transaction.format = kIpcFormatText;
  transaction.transaction = kTransaction;
  transaction.item = item;
  transaction.data = data;
  // Both frames are checked before connecting, so an oversized transaction never touches the
  // socket.
  if (!IpcFrame_Fits(hello) || !IpcFrame_Fits(transaction)) {
    FinishLater(id, IpcStatus::kTooLarge);
    return id;
  }
  int fd = Ipc_ConnectToService(service);
  if (fd < 0) {
    FinishLater(id, IpcStatus::kNoConversation);
    return id;
  }
  platform::EventLoop& loop = platform::eventLoop();
  shot->channel = IpcChannel::Create(loop, fd);
  // The server takes the hello first and the transaction after it, so both go now.
  if (!shot->channel->Send(hello) || !shot->channel->Send(transaction)) {
    FinishLater(id, IpcStatus::kNoConversation);
    return id;
  }
  shot->channel->Start(
      [id](IpcFrame&& frame) {
        if (auto outcome = Outcome(frame)) Finish(id, std::move(*outcome));
      },
      [id] {
        Finish(id, {IpcStatus::kDisconnected, {}});
      });
  // Like FinishLater's callback, this one clears `timer` before calling Finish.
  shot->timer = loop.startTimer(timeout, platform::TimerKind::OneShot, [id](platform::TimerId) {
    auto it = S().active.find(id);
    if (it != S().active.end()) it->second->timer = 0;
    Finish(id, {IpcStatus::kTimedOut, {}});
  });
  return id;
}

void Ipc_CancelOneShot(IpcOneShotId id) {
  auto it = S().active.find(id);
  if (it == S().active.end()) return;
  // With `done` cleared, Finish still stops the timer and closes the channel, but reports nothing.
  // The empty result is never seen.
  it->second->done = nullptr;
  Finish(id, {});
}

void Ipc_FinishOneShot(IpcOneShotId id, platform::Millis deadline) {
  auto it = S().active.find(id);
  if (it == S().active.end()) return;
  std::shared_ptr<OneShot> shot = it->second;
  // A shot with no channel or a dead channel is waiting on a deferred failure. It finishes now
  // with kNoConversation, and Finish stops that pending timer.
  if (!shot->channel || !shot->channel->open()) {
    Finish(id, {IpcStatus::kNoConversation, {}});
    return;
  }
  // `deadline` is an absolute time on the program's clock, not a duration.
  auto frame = shot->channel->WaitFor([](const IpcFrame& f) { return Outcome(f).has_value(); },
                                      deadline, platform::clock());
  if (frame) {
    // WaitFor returned only a frame for which Outcome has a value, so dereferencing it is sound.
    Finish(id, std::move(*Outcome(*frame)));
  } else {
    Finish(id, {shot->channel->open() ? IpcStatus::kTimedOut : IpcStatus::kDisconnected, {}});
  }
}

std::size_t Ipc_OneShotsPending() {
  // Counts shots awaiting a deferred failure as well as those awaiting an answer.
  return S().active.size();
}

}  // namespace kv
