// Coalesced repaints of a status bar. A load changes its status text and gauge
// once per block received; painting each change would make a fast load spend
// its time drawing the bar. A change paints at once when the last paint is at
// least the interval ago (so a single change, such as menu help, shows without
// delay); changes inside the interval are gathered into one paint when it ends.
#pragma once

#include <functional>

#include "platform/clock.h"
#include "platform/event_loop.h"

namespace kv {

inline constexpr platform::Millis kStatusPaintInterval{100};

class StatusThrottle {
 public:
  explicit StatusThrottle(std::function<void()> paint,
                          platform::Millis interval = kStatusPaintInterval);
  ~StatusThrottle();
  StatusThrottle(const StatusThrottle&) = delete;
  StatusThrottle& operator=(const StatusThrottle&) = delete;

  // Something the bar shows changed.
  void Changed();
  // A change waits for its paint.
  bool Pending() const { return timer_ != 0; }
  // How many times the bar was painted.
  int paints() const { return paints_; }

 private:
  void Paint();

  std::function<void()> paint_;
  platform::Millis interval_;
  platform::Millis last_paint_{0};
  bool painted_ = false;
  platform::TimerId timer_ = 0;
  int paints_ = 0;
};

}  // namespace kv
