// Test helpers for conversations: a private runtime directory, a server that runs
// on an OS thread of its own (so that a synchronous call of the test's thread can
// be answered), and pumping the test's loop until something has happened.
#pragma once

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ipc/server.h"
#include "platform/poll_event_loop.h"

namespace kv::test {

// A fresh 0700 directory used as the runtime directory while the object lives.
class ScopedRuntimeDir {
 public:
  ScopedRuntimeDir();
  ~ScopedRuntimeDir();
  const std::string& path() const { return path_; }

 private:
  std::string parent_;
  std::string path_;
};

// An IpcServer on its own thread and loop (real clock). Everything that touches the
// server goes through Run(), which executes on that thread and waits for it.
class IpcPeerThread {
 public:
  IpcPeerThread();
  ~IpcPeerThread();
  // Runs `fn` on the server's thread and returns when it has run.
  void Run(std::function<void(IpcServer&)> fn);
  // Queues `fn` without waiting.
  void Post(std::function<void(IpcServer&)> fn);

 private:
  platform::SystemClock clock_;
  platform::PollEventLoop loop_{clock_};
  std::unique_ptr<IpcServer> server_;
  platform::TargetId target_ = 0;
  std::thread thread_;
};

// What a peer's thread observed, for the test's thread to wait for.
template <typename T>
class Mailbox {
 public:
  void Push(T value) {
    {
      std::lock_guard lock(m_);
      items_.push_back(std::move(value));
    }
    cv_.notify_all();
  }
  // Waits (up to a limit of real time) until at least `n` items have come.
  bool WaitCount(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, limit, [&] { return items_.size() >= n; });
  }
  std::vector<T> Items() {
    std::lock_guard lock(m_);
    return items_;
  }
  void Clear() {
    std::lock_guard lock(m_);
    items_.clear();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<T> items_;
};

// Serves the test's loop (and steps threads) until `done` is true; `done` is
// evaluated once per pass and may have effects (a recv that succeeds, say). Blocks in poll()
// between passes, so answers from another thread are awaited without sleeping; a
// watchdog fails the test after `limit` of real time instead of hanging.
bool PumpUntil(platform::PollEventLoop& loop, const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace kv::test
