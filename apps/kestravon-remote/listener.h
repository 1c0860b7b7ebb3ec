// kestravon-remote's own service, to which the browser sends what it was asked to
// tell: results, progress, echoes, window closes, and the URLs and documents of the
// schemes and types the remote registered for. It runs on a thread and loop of its
// own, so the browser is answered at once even while the main thread waits in a
// synchronous call to the browser.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "remote_text.h"

namespace kv {
class IpcServer;
namespace platform {
class PollEventLoop;
class SystemClock;
}  // namespace platform
}  // namespace kv

namespace kv::remote {

class Listener {
 public:
  // `print` is called (on the listener's thread) with each event line.
  explicit Listener(std::function<void(const std::string& line)> print);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Serves `name`; false when it cannot.
  bool Start(const std::string& name);
  void Stop();
  // The result of `transaction`, waiting for it up to `limit`.
  std::optional<Result> WaitResult(int transaction, std::chrono::milliseconds limit);

 private:
  void Serve();

  std::function<void(const std::string&)> print_;
  std::unique_ptr<platform::SystemClock> clock_;
  std::unique_ptr<platform::PollEventLoop> loop_;
  std::unique_ptr<IpcServer> server_;
  std::map<std::uint32_t, std::string> topics_;  // only touched on the listener's thread
  std::thread thread_;
  std::uint32_t stop_target_ = 0;

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<int, int> results_;  // transaction -> window or code
};

}  // namespace kv::remote
