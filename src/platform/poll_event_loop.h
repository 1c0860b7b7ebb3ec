// The event loop of the console programs and of engine tests, built on poll().
//
// Time comes from an injected Clock: with a ManualClock timers fire only when the
// test moves the clock, so tests never sleep. Besides run(), tests drive the loop in
// small steps with dispatchPending() and runUntilIdle().
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "platform/event_loop.h"

namespace kv::platform {

class PollEventLoop final : public EventLoop {
 public:
  explicit PollEventLoop(Clock& clock);
  ~PollEventLoop() override;
  PollEventLoop(const PollEventLoop&) = delete;
  PollEventLoop& operator=(const PollEventLoop&) = delete;

  TargetId addTarget(MessageHandler handler) override;
  void removeTarget(TargetId target) override;
  void post(TargetId target, const Message& message) override;

  TimerId startTimer(Millis interval, TimerKind kind, TimerHandler handler) override;
  void stopTimer(TimerId timer) override;

  WatchId watchFd(int fd, unsigned events, FdHandler handler) override;
  void setWatchEvents(WatchId watch, unsigned events) override;
  void unwatchFd(WatchId watch) override;

  bool inputWaiting() override;
  void setIdleHandler(IdleHandler handler) override;
  void requestIdle() override;

  int run() override;
  void quit(int exit_code) override;

  // Serves everything that is ready now (posted messages, due timers, ready
  // descriptors) without blocking; returns how many handlers ran.
  int dispatchPending();
  // Alternates dispatchPending() and the idle handler until neither has anything to
  // do. Never blocks. Returns false if quit() was called.
  bool runUntilIdle();
  // Blocks until something is ready (or the next timer by the clock), then serves it.
  int waitAndDispatch();
  // Number of live timers; tests use it to see that nothing is left running.
  std::size_t activeTimers() const { return timers_.size(); }
  bool idleRequested() const { return idle_requested_; }

 private:
  struct Timer {
    Millis deadline;
    Millis interval;
    TimerKind kind;
    std::shared_ptr<TimerHandler> handler;
  };
  struct Watch {
    int fd;
    unsigned events;
    std::shared_ptr<FdHandler> handler;
  };

  int deliverPosted();
  int fireDueTimers();
  int pollDescriptors(int timeout_ms);
  int blockingTimeout() const;
  bool hasPosted();
  void drainWakeup();

  Clock& clock_;
  int wake_fd_ = -1;  // eventfd: post() from another thread wakes poll()

  std::mutex posted_mutex_;
  std::deque<std::pair<TargetId, Message>> posted_;

  std::map<TargetId, std::shared_ptr<MessageHandler>> targets_;
  std::map<TimerId, Timer> timers_;
  std::map<WatchId, Watch> watches_;
  std::uint32_t next_id_ = 1;

  IdleHandler idle_;
  bool idle_requested_ = false;
  bool quit_ = false;
  int exit_code_ = 0;
};

}  // namespace kv::platform
