// The remote's notification service; see listener.h.
#include "listener.h"

#include "dde/args.h"
#include "ipc/server.h"
#include "platform/poll_event_loop.h"

namespace kv::remote {

namespace {

// What the remote answers the browser's requests: it takes the URLs of its schemes
// (1), shows no document from a cache of its own (0), names no file to save to
// (""), and never cancels a load through a progress report (0).
std::optional<IpcReply> AnswerFor(std::string_view topic) {
  // Only these four topics get an answer; any other yields nullopt, which the request handler
  // turns into a refusal without printing a line.
  if (topic == "WWW_OpenURL") return IpcReply{true, Dde_NumberReply(1)};
  if (topic == "WWW_QueryViewer") return IpcReply{true, Dde_Quote("")};
  if (topic == "WWW_ViewDocCache" || topic == "WWW_MakingProgress") {
    return IpcReply{true, Dde_NumberReply(0)};
  }
  return std::nullopt;
}

}  // namespace

Listener::Listener(std::function<void(const std::string&)> print)
    : print_(std::move(print)),
      clock_(std::make_unique<platform::SystemClock>()),
      loop_(std::make_unique<platform::PollEventLoop>(*clock_)) {}

Listener::~Listener() {
  Stop();
}

bool Listener::Start(const std::string& name) {
  server_ = std::make_unique<IpcServer>(*loop_);
  IpcServerHandlers h;
  // Every conversation is accepted, and its topic is kept so later pokes and requests on it can be
  // told apart.
  h.on_connect = [this](IpcConv conv, std::string_view topic) {
    topics_[conv] = std::string(topic);
    return true;
  };
  h.on_disconnect = [this](IpcConv conv) { topics_.erase(conv); };
  h.on_poke = [this](IpcConv conv, std::string_view item, std::uint16_t, std::string_view) {
    const std::string& topic = topics_[conv];
    if (auto line = Remote_EventLine(topic, item)) print_(*line);
    // Only result topics fill `results_`. They are written under the mutex and waiters are woken,
    // so `WaitResult` on another thread sees them. A second result for the same transaction
    // overwrites the first.
    if (topic == "WWW_OpenURLResult" || topic == "WWW_ShowFileResult") {
      if (auto result = Remote_ReadResult(item)) {
        std::lock_guard lock(mutex_);
        results_[result->transaction] = result->window;
        arrived_.notify_all();
      }
    }
    return true;
  };
  h.on_request = [this](IpcConv conv, std::uint32_t, std::string_view item,
                        std::uint16_t) -> std::optional<IpcReply> {
    const std::string& topic = topics_[conv];
    std::optional<IpcReply> answer = AnswerFor(topic);
    // A topic with no answer is refused before any event line is printed.
    if (!answer) return IpcReply{false, {}};
    if (auto line = Remote_EventLine(topic, item)) print_(*line);
    return answer;
  };
  if (!server_->Register(name, std::move(h))) {
    server_.reset();
    return false;
  }
  // Stopping runs on the loop's own thread, so unregistering never races the handlers that use
  // `server_`.
  stop_target_ = loop_->addTarget([this](const platform::Message&) {
    server_->Unregister();
    loop_->quit(0);
  });
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void Listener::Serve() {
  loop_->run();
}

void Listener::Stop() {
  // Never started, or already stopped: nothing to join, so calling again or from the destructor
  // does nothing.
  if (!thread_.joinable()) return;
  loop_->post(stop_target_, platform::Message{1, 0, 0});
  thread_.join();
  // The server is destroyed only after the join, when no handler can still run.
  server_.reset();
}

std::optional<Result> Listener::WaitResult(int transaction, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // The predicate also covers a result that came before the wait began. A result stays in the map
  // after it is read.
  if (!arrived_.wait_for(lock, limit, [&] { return results_.count(transaction) > 0; })) {
    return std::nullopt;
  }
  return Result{transaction, results_[transaction]};
}

}  // namespace kv::remote
