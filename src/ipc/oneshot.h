// One transaction on a conversation of its own, without ever waiting: the way a
// program tells another something (a notification) or asks it something while it
// goes on with its own work.
//
// Ipc_SendOneShot connects to the service, opens the conversation on the topic, sends
// the request or poke and returns at once; the answer, a refusal, the end of the
// conversation or the time-out comes to the completion later, from the event loop
// (never from inside the call, even when the service is not there). The
// conversation ends as soon as the answer is in. It runs on platform::eventLoop().
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "ipc/ipc.h"
#include "platform/clock.h"

namespace kv {

using IpcOneShotId = std::uint64_t;  // never 0

enum class IpcOneShotKind { kRequest, kPoke };

// kNoConversation when the service is not there or refused the topic.
using IpcOneShotDone = std::function<void(const IpcResult& result)>;

IpcOneShotId Ipc_SendOneShot(std::string_view service, std::string_view topic, IpcOneShotKind kind,
                             std::string_view item, std::string_view data, platform::Millis timeout,
                             IpcOneShotDone done);
// Forgets the transaction: its completion never runs.
void Ipc_CancelOneShot(IpcOneShotId id);
// Waits for the answer on this conversation alone, up to `deadline` by the program's
// clock; the completion runs before it returns (with kTimedOut when the deadline
// passed). For shut-down, when no loop will run again.
void Ipc_FinishOneShot(IpcOneShotId id, platform::Millis deadline);
// Transactions still waiting for their answer.
std::size_t Ipc_OneShotsPending();

}  // namespace kv
