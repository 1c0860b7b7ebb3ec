// Notifications to other programs: each is one transaction on a conversation of its
// own (ipc/oneshot.h), with the notification verb as topic. They never hold the
// browser up: they are sent from the event loop, and a program that is slow to
// answer only delays the notifications meant for itself, which wait in its own
// queue and go out in the order they were made, one at a time. Every transaction
// has a time-out; a program that is not there is skipped.
#pragma once

#include <functional>
#include <string>

#include "ipc/ipc.h"
#include "platform/clock.h"

namespace kv {

// How long a program may take over one notification, and over a request whose
// answer the browser wants (a viewer may ask its user first).
inline constexpr platform::Millis kNotifyPokeTimeout{10000};
inline constexpr platform::Millis kNotifyRequestTimeout{120000};
// Notifications waiting for one program beyond this are dropped (their answer is
// kNoConversation): a program that does not keep up cannot make the browser hoard
// them.
inline constexpr std::size_t kNotifyQueueMax = 1024;

struct Notice {
  std::string application;  // the program's service
  std::string topic;
  std::string item;
  bool request = false;  // a request, whose answer is wanted; else a poke
  // Called once with the answer (or the failure), from the event loop; may be null.
  std::function<void(const IpcResult& answer)> answered;
};

void Notifier_Send(Notice notice);
// Sends everything still waiting, one after another, without the event loop, until
// every queue is empty or `budget` has passed; what is left is dropped. For
// shut-down.
void Notifier_Flush(platform::Millis budget);
// Notifications waiting or on their way.
std::size_t Notifier_Pending();
// Forgets everything, answering nobody (tests, shut-down).
void Notifier_Reset();

}  // namespace kv
