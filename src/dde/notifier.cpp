// Ordered, asynchronous notifications per program; see notifier.h.
#include "dde/notifier.h"

#include <deque>
#include <map>
#include <memory>

#include "core/str.h"
#include "ipc/oneshot.h"
#include "platform/event_loop.h"

namespace kv {

namespace {

// The front of waiting is the notice on its way while in_flight is non-zero; 0 means nothing has
// been sent.
struct Queue {
  std::deque<Notice> waiting;
  IpcOneShotId in_flight = 0;
};

// A queue is erased once it runs empty, so only programs with notices still waiting have an entry.
struct State {
  std::map<std::string, Queue> queues;  // by the program's name, folded
};

State& S() {
  static State state;
  return state;
}

// Answered and StartNext call each other.
void StartNext(const std::string& key);

// Runs when a one-shot transaction ends. It pops the front notice, which is the one just answered,
// and starts the next before calling the notice's callback.
void Answered(const std::string& key, const IpcResult& result) {
  auto it = S().queues.find(key);
  if (it == S().queues.end()) return;
  Queue& q = it->second;
  Notice notice = std::move(q.waiting.front());
  q.waiting.pop_front();
  q.in_flight = 0;
  // The next goes out before this answer is handled, so a handler that notifies
  // again only queues behind it.
  StartNext(key);
  if (notice.answered) notice.answered(result);
}

void StartNext(const std::string& key) {
  auto it = S().queues.find(key);
  if (it == S().queues.end()) return;
  Queue& q = it->second;
  // The queue ends here, so the map does not keep programs that have nothing waiting.
  if (q.waiting.empty()) {
    S().queues.erase(it);
    return;
  }
  const Notice& n = q.waiting.front();
  // A request gets 120 s to be answered and a poke 10 s; the front notice stays in the queue until
  // its answer arrives.
  q.in_flight = Ipc_SendOneShot(n.application, n.topic,
                                n.request ? IpcOneShotKind::kRequest : IpcOneShotKind::kPoke,
                                n.item, {}, n.request ? kNotifyRequestTimeout : kNotifyPokeTimeout,
                                [key](const IpcResult& result) { Answered(key, result); });
}

// A dropped notice with a callback is answered kNoConversation on a zero-delay timer, so the
// callback never runs inside Notifier_Send.
void DropLater(Notice notice) {
  if (!notice.answered) return;
  auto answered =
      std::make_shared<std::function<void(const IpcResult&)>>(std::move(notice.answered));
  platform::eventLoop().startTimer(platform::Millis{0}, platform::TimerKind::OneShot,
                                   [answered](platform::TimerId) {
                                     (*answered)({IpcStatus::kNoConversation, {}});
                                   });
}

}  // namespace

void Notifier_Send(Notice notice) {
  std::string key = Str_Lower(notice.application);
  Queue& q = S().queues[key];
  // The notice on its way counts too, so with 1024 already queued the new one is dropped.
  if (q.waiting.size() >= kNotifyQueueMax) {
    DropLater(std::move(notice));
    return;
  }
  q.waiting.push_back(std::move(notice));
  // While a transaction is on its way, Answered starts the next one instead.
  if (q.in_flight == 0) StartNext(key);
}

// Drives the first queue's transaction to its end. The answer starts the next, so the loop ends
// once the map is empty, the deadline passes, or no progress is made; anything left is then
// dropped.
void Notifier_Flush(platform::Millis budget) {
  const platform::Clock& clock = platform::clock();
  platform::Millis deadline = clock.now() + budget;
  for (;;) {
    auto it = S().queues.begin();
    if (it == S().queues.end()) return;
    if (clock.now() >= deadline) break;
    // Each answer starts the next of its queue, so this goes round until all is out.
    std::string key = it->first;
    IpcOneShotId id = it->second.in_flight;
    Ipc_FinishOneShot(id, deadline);
    auto again = S().queues.find(key);
    // The same transaction is still on its way, so no progress was made.
    if (again != S().queues.end() && again->second.in_flight == id) break;  // stuck
  }
  Notifier_Reset();
}

std::size_t Notifier_Pending() {
  std::size_t n = 0;
  for (const auto& [key, q] : S().queues)
    n += q.waiting.size();
  return n;
}

void Notifier_Reset() {
  // The map is emptied before cancelling, so if a cancel reaches Answered, it finds no queue and
  // returns.
  auto all = std::move(S().queues);
  S().queues.clear();
  for (auto& [key, q] : all) {
    if (q.in_flight != 0) Ipc_CancelOneShot(q.in_flight);
  }
}

}  // namespace kv
