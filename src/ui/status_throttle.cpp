// Coalesced status repaints; see status_throttle.h.
#include "ui/status_throttle.h"

namespace kv {

StatusThrottle::StatusThrottle(std::function<void()> paint, platform::Millis interval)
    : paint_(std::move(paint)), interval_(interval) {}

StatusThrottle::~StatusThrottle() {
  // Stops a pending one-shot timer whose callback would otherwise reach this object after it is
  // gone; this is done only while an event loop still exists.
  if (timer_ != 0 && platform::hasEventLoop()) platform::eventLoop().stopTimer(timer_);
}

void StatusThrottle::Changed() {
  if (timer_ != 0) return;  // the paint that is due shows this change too
  const platform::Millis now = platform::clock().now();
  // Paints at once without an event loop, before the first paint, or once the interval has passed;
  // e.g. with interval 100, a last paint at 1000 and a change at 1040, the wait is 60 and the
  // paint comes at 1100.
  if (!platform::hasEventLoop() || !painted_ || now - last_paint_ >= interval_) {
    Paint();
    return;
  }
  const platform::Millis wait = interval_ - (now - last_paint_);
  timer_ = platform::eventLoop().startTimer(wait, platform::TimerKind::OneShot,
                                            [this](platform::TimerId) {
                                              // Cleared before painting so that the next change
                                              // starts a new wait.
                                              timer_ = 0;
                                              Paint();
                                            });
}

void StatusThrottle::Paint() {
  last_paint_ = platform::clock().now();
  painted_ = true;
  ++paints_;
  paint_();
}

}  // namespace kv
