// The client side of conversations; see ipc.h.
#include <map>
#include <memory>

#include "ipc/channel.h"
#include "ipc/ipc.h"
#include "ipc/runtime_dir.h"
#include "platform/event_loop.h"

namespace kv {

namespace {

// One open conversation. It is held by shared_ptr, so a handler that looked it up keeps it alive
// while a hook runs, even if the hook ends the conversation and its map entry is erased.
struct Conversation {
  IpcConv handle = 0;
  std::shared_ptr<IpcChannel> channel;
  IpcClientHooks hooks;
  // Only asynchronous requests enter this map. A synchronous transaction's reply that arrives
  // after its wait gave up finds no entry in OnFrame and is dropped.
  std::map<std::uint32_t, std::uintptr_t> outstanding;  // async transaction -> user value
};

// Process-wide state reached through C(); the function-local static is built on first use.
struct ClientState {
  std::map<IpcConv, std::shared_ptr<Conversation>> conversations;
  // Starts at 1, and on wrap-around 0 is skipped, because 0 means "no conversation".
  IpcConv next_handle = 1;
  std::uint32_t next_transaction = 1;
};

ClientState& C() {
  static ClientState state;
  return state;
}

std::shared_ptr<Conversation> Find(IpcConv conv) {
  auto it = C().conversations.find(conv);
  return it == C().conversations.end() ? nullptr : it->second;
}

// Hands out the counter and advances it. On wrap (0xFFFFFFFF is returned, the counter becomes 0
// and is bumped to 1), 0 is never issued, since Ipc_RequestAsync returns 0 for failure and
// Ipc_Abandon takes 0 as "all". Ids are shared by every conversation.
std::uint32_t NextTransaction() {
  std::uint32_t t = C().next_transaction++;
  if (C().next_transaction == 0) C().next_transaction = 1;
  return t;
}

// Runs from the loop as the channel's frame handler. Frames that WaitFor held back are delivered
// here later, so async replies that came during a synchronous wait still arrive.
void OnFrame(IpcConv handle, IpcFrame&& frame) {
  auto conv = Find(handle);
  if (!conv || frame.type != IpcFrameType::kReply) return;
  auto it = conv->outstanding.find(frame.transaction);
  if (it == conv->outstanding.end()) return;  // abandoned, or a synchronous call that gave up
  std::uintptr_t user = it->second;
  // Erased before the hook runs, so each transaction completes once, and the hook may start or
  // abandon others without seeing this entry.
  conv->outstanding.erase(it);
  // The reader only accepts status bytes 0 and 1, so anything but kOk is a refusal. Data is passed
  // only with kOk, as the hook's contract says.
  IpcStatus status = frame.status == IpcFrameStatus::kOk ? IpcStatus::kOk : IpcStatus::kRefused;
  if (conv->hooks.on_complete) {
    auto hook = conv->hooks.on_complete;
    hook(handle, frame.transaction, user, status,
         status == IpcStatus::kOk ? std::string_view(frame.data) : std::string_view());
  }
}

// The entry is erased before on_disconnect, so inside the hook the handle is already unknown and
// Ipc_IsConnected is false. For a conversation the client ended itself, Ipc_Disconnect erased it
// first, so nothing is reported.
void OnClose(IpcConv handle) {
  auto conv = Find(handle);
  if (!conv) return;
  C().conversations.erase(handle);
  if (conv->hooks.on_disconnect) conv->hooks.on_disconnect(handle);
}

// Sends one transaction and waits for its reply on this conversation alone.
IpcResult Transact(IpcConv handle, IpcFrame frame, platform::Millis timeout) {
  auto conv = Find(handle);
  if (!conv) return {IpcStatus::kNoConversation, {}};
  // The id is taken before the size check, so a kTooLarge call still uses up an id.
  frame.transaction = NextTransaction();
  if (!IpcFrame_Fits(frame)) return {IpcStatus::kTooLarge, {}};
  if (!conv->channel->Send(frame)) return {IpcStatus::kDisconnected, {}};
  const platform::Clock& clock = platform::clock();
  std::uint32_t txn = frame.transaction;
  auto reply = conv->channel->WaitFor(
      [txn](const IpcFrame& f) { return f.type == IpcFrameType::kReply && f.transaction == txn; },
      clock.now() + timeout, clock);
  // With no reply, a still-open channel means the deadline passed; otherwise the connection ended
  // during the wait.
  if (!reply) {
    return {conv->channel->open() ? IpcStatus::kTimedOut : IpcStatus::kDisconnected, {}};
  }
  if (reply->status != IpcFrameStatus::kOk) return {IpcStatus::kRefused, {}};
  return {IpcStatus::kOk, std::move(reply->data)};
}

}  // namespace

IpcConv Ipc_Connect(std::string_view service, std::string_view topic, IpcClientHooks hooks,
                    platform::Millis timeout) {
  int fd = Ipc_ConnectToService(service);
  if (fd < 0) return 0;
  // Until registration below, this local is the channel's only owner, so an early return destroys
  // it.
  auto channel = IpcChannel::Create(platform::eventLoop(), fd);
  IpcFrame hello;
  hello.type = IpcFrameType::kHello;
  hello.format = kIpcProtocolVersion;
  hello.item = service;
  hello.data = topic;
  if (!channel->Send(hello)) return 0;
  const platform::Clock& clock = platform::clock();
  // Blocks on this socket alone for the hello acknowledgement, up to `timeout`.
  auto ack = channel->WaitFor([](const IpcFrame& f) { return f.type == IpcFrameType::kHelloAck; },
                              clock.now() + timeout, clock);
  if (!ack || ack->status != IpcFrameStatus::kOk) return 0;  // the channel closes with its owner

  // A handle is assigned only after the server accepted the topic, so failed connects use up none.
  ClientState& c = C();
  IpcConv handle = c.next_handle++;
  if (c.next_handle == 0) c.next_handle = 1;
  auto conv = std::make_shared<Conversation>();
  conv->handle = handle;
  conv->channel = channel;
  conv->hooks = std::move(hooks);
  c.conversations[handle] = conv;
  // The handlers capture the handle, not the Conversation. A captured shared_ptr would make the
  // channel own the conversation that owns it, a cycle that is never freed. Start comes after
  // registration, so the first frame or close finds the entry.
  channel->Start([handle](IpcFrame&& f) { OnFrame(handle, std::move(f)); },
                 [handle] { OnClose(handle); });
  return handle;
}

IpcResult Ipc_Request(IpcConv conv, std::string_view item, std::uint16_t format,
                      platform::Millis timeout) {
  IpcFrame frame;
  frame.type = IpcFrameType::kRequest;
  frame.format = format;
  frame.item = item;
  return Transact(conv, std::move(frame), timeout);
}

IpcStatus Ipc_Poke(IpcConv conv, std::string_view item, std::uint16_t format, std::string_view data,
                   platform::Millis timeout) {
  IpcFrame frame;
  frame.type = IpcFrameType::kPoke;
  frame.format = format;
  frame.item = item;
  frame.data = data;
  return Transact(conv, std::move(frame), timeout).status;
}

IpcStatus Ipc_Execute(IpcConv conv, std::string_view command, platform::Millis timeout) {
  IpcFrame frame;
  frame.type = IpcFrameType::kExecute;
  frame.format = kIpcFormatText;
  frame.data = command;
  return Transact(conv, std::move(frame), timeout).status;
}

std::uint32_t Ipc_RequestAsync(IpcConv handle, std::string_view item, std::uint16_t format,
                               std::uintptr_t user) {
  auto conv = Find(handle);
  if (!conv) return 0;
  IpcFrame frame;
  frame.type = IpcFrameType::kRequest;
  frame.format = format;
  frame.item = item;
  frame.transaction = NextTransaction();
  // No size check is made here; a frame that cannot be encoded makes Send fail, giving 0. The
  // entry is recorded only after a successful send. The reply can only be delivered later from the
  // loop, so recording after sending is in time.
  if (!conv->channel->Send(frame)) return 0;
  conv->outstanding[frame.transaction] = user;
  return frame.transaction;
}

void Ipc_Abandon(IpcConv handle, std::uint32_t transaction) {
  auto conv = Find(handle);
  if (!conv) return;
  if (transaction == 0) {
    // Transaction 0 clears every outstanding request; late replies then fall through in OnFrame.
    conv->outstanding.clear();
  } else {
    conv->outstanding.erase(transaction);
  }
}

void Ipc_Disconnect(IpcConv handle) {
  auto conv = Find(handle);
  if (!conv) return;
  // Erased before Close. Close runs no handler, so the client's own on_disconnect is never called.
  C().conversations.erase(handle);
  conv->channel->Close();
}

bool Ipc_IsConnected(IpcConv handle) {
  auto conv = Find(handle);
  return conv && conv->channel->open();
}

void Ipc_DisconnectAll() {
  // The map is moved out first, so the loop closes only the conversations that existed at this
  // point. clear() puts the moved-from map into a defined empty state.
  auto all = std::move(C().conversations);
  C().conversations.clear();
  for (auto& [handle, conv] : all)
    conv->channel->Close();
}

}  // namespace kv
