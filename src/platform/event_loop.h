// The event loop every part of the program runs on.
//
// One interface, two implementations: PollEventLoop (poll(), for the console
// programs and engine tests, with an injectable clock) and QtEventLoop (the browser).
// It offers what the engine needs from a window system's message queue:
//   - messages posted to a target (posting is the one call that is safe from any OS
//     thread; host-name look-ups post their answers with it),
//   - one-shot and repeating timers with ids,
//   - readiness watches on file descriptors,
//   - "is input waiting?", and an idle handler that runs only when none is,
//   - run until quit.
// Everything except post() must be called on the loop's own thread.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace kv::platform {

// A window-message-like record. `id` names the message; the two parameters carry
// what the message needs (a socket, an event word, a pointer-sized token).
struct Message {
  unsigned id = 0;
  std::uintptr_t wparam = 0;
  std::intptr_t lparam = 0;
};

// Ids are never 0 and never reused during a run, so a stale id is simply unknown.
using TargetId = std::uint32_t;
using TimerId = std::uint32_t;
using WatchId = std::uint32_t;

enum class TimerKind { OneShot, Repeating };

// Readiness bits for watchFd. Error and hang-up conditions are reported as both
// bits, so whoever is watching tries its operation and sees the error itself.
enum FdEvents : unsigned { kFdRead = 1u, kFdWrite = 2u };

class EventLoop {
 public:
  using MessageHandler = std::function<void(const Message&)>;
  using TimerHandler = std::function<void(TimerId)>;
  using FdHandler = std::function<void(int fd, unsigned events)>;
  // Returns true while it has more work; the loop then calls it again after
  // serving any input that arrived meanwhile.
  using IdleHandler = std::function<bool()>;

  virtual ~EventLoop() = default;

  // A target receives the messages posted to it until it is removed; messages
  // still queued for a removed target are dropped.
  virtual TargetId addTarget(MessageHandler handler) = 0;
  virtual void removeTarget(TargetId target) = 0;
  // Safe from any OS thread. Messages are delivered in the order posted.
  virtual void post(TargetId target, const Message& message) = 0;

  // A one-shot timer is forgotten after it fires. Stopping an unknown or already
  // fired timer does nothing.
  virtual TimerId startTimer(Millis interval, TimerKind kind, TimerHandler handler) = 0;
  virtual void stopTimer(TimerId timer) = 0;

  // Level-triggered readiness of `fd` for the FdEvents in `events`. A watch with no
  // events stays registered but reports nothing.
  virtual WatchId watchFd(int fd, unsigned events, FdHandler handler) = 0;
  virtual void setWatchEvents(WatchId watch, unsigned events) = 0;
  virtual void unwatchFd(WatchId watch) = 0;

  // True when a message, a due timer or a ready descriptor is waiting to be served.
  virtual bool inputWaiting() = 0;

  // The idle handler runs only when no input is waiting, once per pass, while it
  // keeps returning true. requestIdle() says it may have work again (a thread became
  // runnable); with nothing requested the loop sleeps.
  virtual void setIdleHandler(IdleHandler handler) = 0;
  virtual void requestIdle() = 0;

  // Serves input until quit() is called; returns the code given to quit().
  virtual int run() = 0;
  virtual void quit(int exit_code) = 0;
};

// The program-wide loop, installed at start-up (or by a test) before any engine
// code that posts, times or watches runs.
EventLoop& eventLoop();
void setEventLoop(EventLoop* loop);
bool hasEventLoop();

}  // namespace kv::platform
