// Time for the event loop and everything that measures waits.
//
// The engine never reads the wall clock directly: it asks a Clock. The real one is
// the monotonic system clock; tests use ManualClock, whose time moves only when the
// test says so, so timers and time-outs are exercised without sleeping.
#pragma once

#include <chrono>
#include <cstdint>

namespace kv::platform {

using Millis = std::chrono::milliseconds;

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time since an arbitrary origin.
  virtual Millis now() const = 0;
  // How long poll() may block so as not to miss `deadline`: a millisecond count, or
  // -1 when waiting in real time cannot make the deadline arrive (a manual clock).
  virtual int pollTimeoutFor(Millis deadline) const = 0;
};

class SystemClock final : public Clock {
 public:
  Millis now() const override;
  int pollTimeoutFor(Millis deadline) const override;
};

class ManualClock final : public Clock {
 public:
  explicit ManualClock(Millis start = Millis{0}) : now_(start) {}
  Millis now() const override { return now_; }
  int pollTimeoutFor(Millis deadline) const override { return deadline <= now_ ? 0 : -1; }
  void advance(Millis by) { now_ += by; }
  void set(Millis to) { now_ = to; }

 private:
  Millis now_;
};

// The program-wide clock: the system clock unless a test installs another.
Clock& clock();
void setClock(Clock* clock);  // null restores the system clock

}  // namespace kv::platform
