// The IPC layer: conversations between programs of the same user, standing in for
// the window system's dynamic data exchange.
//
// A server registers a service name (IpcServer, ipc/server.h); a client opens a
// conversation on a service and a topic and then makes transactions on items:
// synchronous request, poke and execute, each with a time-out, and asynchronous
// requests that complete through the event loop with the user value given when
// they were made. Either side may end the conversation, and the other side sees it.
// Services live as Unix-domain sockets in the per-user runtime directory
// (ipc/runtime_dir.h); every connection's peer must run as the same user. Which
// services exist is answered by ipc/registry.h.
//
// The client side runs on the program's event loop (platform::eventLoop()) and its
// clock. Conversation handles are never 0 and never reused during a run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace kv {

using IpcConv = std::uint32_t;  // 0: no conversation

// The plain-text clipboard format, used by every exchange of this program.
inline constexpr std::uint16_t kIpcFormatText = 1;
inline constexpr platform::Millis kIpcConnectTimeout{5000};

enum class IpcStatus {
  kOk,
  kRefused,         // the server answered, but refused (unknown topic, failed verb)
  kTimedOut,        // no answer within the time-out; a late answer is dropped
  kDisconnected,    // the conversation ended before the answer came
  kNoConversation,  // the handle is 0, unknown or already ended
  kTooLarge,        // the transaction does not fit in one frame
};

struct IpcResult {
  IpcStatus status = IpcStatus::kNoConversation;
  std::string data;
};

// What the client is told about a conversation. Both run from the event loop,
// never from inside an Ipc_* call.
struct IpcClientHooks {
  // An asynchronous request finished: its data, or a status other than kOk (then
  // `data` is empty).
  std::function<void(IpcConv conv, std::uint32_t transaction, std::uintptr_t user, IpcStatus status,
                     std::string_view data)>
      on_complete;
  // The server ended the conversation (or it broke). The handle is dead afterwards.
  // Not called for a conversation the client ended itself.
  std::function<void(IpcConv conv)> on_disconnect;
};

// Opens a conversation; 0 when the service is not there, is not ours, or refuses
// the topic.
IpcConv Ipc_Connect(std::string_view service, std::string_view topic, IpcClientHooks hooks = {},
                    platform::Millis timeout = kIpcConnectTimeout);
IpcResult Ipc_Request(IpcConv conv, std::string_view item, std::uint16_t format,
                      platform::Millis timeout);
IpcStatus Ipc_Poke(IpcConv conv, std::string_view item, std::uint16_t format, std::string_view data,
                   platform::Millis timeout);
IpcStatus Ipc_Execute(IpcConv conv, std::string_view command, platform::Millis timeout);
// Starts a request whose answer comes to the hooks' on_complete. Returns its
// transaction id, or 0 when it could not be sent.
std::uint32_t Ipc_RequestAsync(IpcConv conv, std::string_view item, std::uint16_t format,
                               std::uintptr_t user);
// Forgets an outstanding asynchronous request (0: all of the conversation); its
// answer, if it still comes, is dropped.
void Ipc_Abandon(IpcConv conv, std::uint32_t transaction);
// Ends the conversation; the server sees it end. Unknown handles are ignored.
void Ipc_Disconnect(IpcConv conv);
bool Ipc_IsConnected(IpcConv conv);
// Ends every conversation of this program (shut-down, tests).
void Ipc_DisconnectAll();

}  // namespace kv
