// poll()-based event loop; see poll_event_loop.h.
#include "platform/poll_event_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace kv::platform {

PollEventLoop::PollEventLoop(Clock& clock) : clock_(clock) {
  // The eventfd lets post() wake a poll() blocked on another thread; when creation fails, wake_fd_
  // stays negative, and poll() ignores a negative descriptor.
  wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

PollEventLoop::~PollEventLoop() {
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

TargetId PollEventLoop::addTarget(MessageHandler handler) {
  // One counter serves targets, timers and watches alike, so no two ids of any kind are equal.
  TargetId id = next_id_++;
  // The handler is held by shared_ptr, so a dispatch can keep a copy alive while the handler
  // removes its own target.
  targets_[id] = std::make_shared<MessageHandler>(std::move(handler));
  return id;
}

void PollEventLoop::removeTarget(TargetId target) {
  targets_.erase(target);
}

void PollEventLoop::post(TargetId target, const Message& message) {
  {
    // Only the posted queue is shared across threads, so it is the only state behind the mutex.
    std::lock_guard lock(posted_mutex_);
    posted_.emplace_back(target, message);
  }
  if (wake_fd_ >= 0) {
    std::uint64_t one = 1;
    // A full counter still leaves the descriptor readable, so a failed write loses
    // no wake-up.
    [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
  }
}

TimerId PollEventLoop::startTimer(Millis interval, TimerKind kind, TimerHandler handler) {
  // A negative interval is clamped to zero, which makes the timer due at the next pass.
  if (interval < Millis{0}) interval = Millis{0};
  TimerId id = next_id_++;
  timers_[id] = Timer{clock_.now() + interval, interval, kind,
                      std::make_shared<TimerHandler>(std::move(handler))};
  return id;
}

void PollEventLoop::stopTimer(TimerId timer) {
  timers_.erase(timer);
}

WatchId PollEventLoop::watchFd(int fd, unsigned events, FdHandler handler) {
  WatchId id = next_id_++;
  watches_[id] = Watch{fd, events, std::make_shared<FdHandler>(std::move(handler))};
  return id;
}

void PollEventLoop::setWatchEvents(WatchId watch, unsigned events) {
  auto it = watches_.find(watch);
  if (it != watches_.end()) it->second.events = events;
}

void PollEventLoop::unwatchFd(WatchId watch) {
  watches_.erase(watch);
}

bool PollEventLoop::hasPosted() {
  std::lock_guard lock(posted_mutex_);
  return !posted_.empty();
}

void PollEventLoop::drainWakeup() {
  std::uint64_t count;
  while (wake_fd_ >= 0 && ::read(wake_fd_, &count, sizeof count) > 0) {
  }
}

int PollEventLoop::deliverPosted() {
  // Only what was queued before this pass is delivered now; messages posted by the
  // handlers wait for the next pass, so a handler that posts to itself cannot
  // starve the rest of the loop.
  std::deque<std::pair<TargetId, Message>> batch;
  {
    std::lock_guard lock(posted_mutex_);
    // Swapping takes the whole queue under the lock in one step; posts made meanwhile go to the
    // fresh queue for the next pass.
    batch.swap(posted_);
  }
  // The counter is drained only after the batch has been taken, so a post that lands after the
  // swap writes to it again and its wake-up is not lost.
  drainWakeup();
  int served = 0;
  for (auto& [target, message] : batch) {
    auto it = targets_.find(target);
    // Messages queued for a removed target are dropped here.
    if (it == targets_.end()) continue;
    auto handler = it->second;  // keeps the handler alive if it removes its target
    (*handler)(message);
    ++served;
  }
  return served;
}

int PollEventLoop::fireDueTimers() {
  Millis now = clock_.now();
  // Due ids are collected before any handler runs, because handlers may start or stop timers and
  // so change the map.
  std::vector<TimerId> due;
  for (auto& [id, timer] : timers_) {
    if (timer.deadline <= now) due.push_back(id);
  }
  int served = 0;
  for (TimerId id : due) {
    auto it = timers_.find(id);
    if (it == timers_.end()) continue;  // stopped by an earlier handler
    auto handler = it->second.handler;
    if (it->second.kind == TimerKind::OneShot) {
      timers_.erase(it);
    } else {
      // A repeating timer that fell behind fires once and keeps its rhythm from now.
      Millis interval = it->second.interval;
      // With an interval of 100 and a deadline of 1000, firing at 1000 gives 1100, while firing
      // late at 1350 gives max(1100, 1450) = 1450.
      it->second.deadline = std::max(it->second.deadline + interval, now + interval);
      // A zero interval would stay due, so every pass would serve it and the loop would never go
      // idle; it fires at most once per millisecond instead.
      if (interval == Millis{0}) it->second.deadline = now + Millis{1};
    }
    (*handler)(id);
    ++served;
  }
  return served;
}

int PollEventLoop::blockingTimeout() const {
  if (quit_) return 0;
  // Without timers, poll() waits (-1) until a descriptor or the wake counter becomes ready.
  if (timers_.empty()) return -1;
  Millis earliest = Millis::max();
  for (const auto& [id, timer] : timers_)
    earliest = std::min(earliest, timer.deadline);
  // The clock turns the earliest deadline into poll()'s millisecond timeout.
  return clock_.pollTimeoutFor(earliest);
}

int PollEventLoop::pollDescriptors(int timeout_ms) {
  std::vector<pollfd> fds;
  std::vector<WatchId> ids;
  fds.reserve(watches_.size() + 1);
  // Slot 0 is the wake descriptor, with placeholder id 0; dispatch starts at 1, and deliverPosted
  // consumes its readiness.
  fds.push_back(pollfd{wake_fd_, POLLIN, 0});
  ids.push_back(0);
  for (const auto& [id, watch] : watches_) {
    short wanted = 0;
    if (watch.events & kFdRead) wanted |= POLLIN;
    if (watch.events & kFdWrite) wanted |= POLLOUT;
    if (wanted == 0) continue;
    fds.push_back(pollfd{watch.fd, wanted, 0});
    ids.push_back(id);
  }
  int n = ::poll(fds.data(), fds.size(), timeout_ms);
  if (n <= 0) return 0;  // time-out, or EINTR: the caller simply loops again
  int served = 0;
  for (std::size_t i = 1; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    auto it = watches_.find(ids[i]);
    if (it == watches_.end()) continue;  // removed by an earlier handler
    unsigned ready = 0;
    if (fds[i].revents & POLLIN) ready |= kFdRead;
    if (fds[i].revents & POLLOUT) ready |= kFdWrite;
    if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) ready |= kFdRead | kFdWrite;
    // The mask also applies any events changed by an earlier handler in this pass through
    // setWatchEvents.
    ready &= it->second.events;
    if (ready == 0) continue;
    auto handler = it->second.handler;
    (*handler)(it->second.fd, ready);
    ++served;
  }
  return served;
}

int PollEventLoop::dispatchPending() {
  int served = deliverPosted();
  served += fireDueTimers();
  served += pollDescriptors(0);
  return served;
}

int PollEventLoop::waitAndDispatch() {
  int served = deliverPosted() + fireDueTimers();
  // When something was already served, a non-blocking round runs instead of a sleep, since those
  // handlers may have made more work due.
  if (served > 0 || hasPosted()) return served + dispatchPending();
  // Blocks only when nothing was ready, then serves whatever the wait brought.
  served += pollDescriptors(blockingTimeout());
  served += deliverPosted();
  served += fireDueTimers();
  return served;
}

bool PollEventLoop::inputWaiting() {
  if (hasPosted()) return true;
  Millis now = clock_.now();
  for (const auto& [id, timer] : timers_) {
    if (timer.deadline <= now) return true;
  }
  std::vector<pollfd> fds;
  for (const auto& [id, watch] : watches_) {
    short wanted = 0;
    if (watch.events & kFdRead) wanted |= POLLIN;
    if (watch.events & kFdWrite) wanted |= POLLOUT;
    if (wanted != 0) fds.push_back(pollfd{watch.fd, wanted, 0});
  }
  // A zero timeout makes poll() a pure check; the wake descriptor is left out because hasPosted
  // has already covered posts.
  return !fds.empty() && ::poll(fds.data(), fds.size(), 0) > 0;
}

void PollEventLoop::setIdleHandler(IdleHandler handler) {
  idle_ = std::move(handler);
}

void PollEventLoop::requestIdle() {
  idle_requested_ = true;
}

bool PollEventLoop::runUntilIdle() {
  while (!quit_) {
    // Input comes first: the idle handler runs only after a pass that served nothing.
    if (dispatchPending() > 0) continue;
    if (idle_requested_ && idle_) {
      // The handler's own result decides whether it runs again; requestIdle sets the flag anew.
      idle_requested_ = idle_();
      continue;
    }
    idle_requested_ = false;
    return true;
  }
  return false;
}

int PollEventLoop::run() {
  // A quit() called before run() is forgotten; resetting the flag at the end as well lets the loop
  // be run again.
  quit_ = false;
  while (!quit_) {
    if (!runUntilIdle()) break;
    waitAndDispatch();
  }
  quit_ = false;
  return exit_code_;
}

void PollEventLoop::quit(int exit_code) {
  // quit() only sets flags: the loop stops at its next check, and blockingTimeout then returns 0,
  // so the wait does not block.
  exit_code_ = exit_code;
  quit_ = true;
}

}  // namespace kv::platform
