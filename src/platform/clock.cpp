// The system clock and the program-wide clock slot; see clock.h.
#include "platform/clock.h"

namespace kv::platform {

Millis SystemClock::now() const {
  return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch());
}

int SystemClock::pollTimeoutFor(Millis deadline) const {
  Millis left = deadline - now();
  if (left <= Millis{0}) return 0;
  // poll() takes an int; a far deadline just means waking up once more.
  constexpr Millis kLongest{24 * 60 * 60 * 1000};
  return static_cast<int>(std::min(left, kLongest).count());
}

namespace {
SystemClock system_clock;
Clock* installed = nullptr;
}  // namespace

Clock& clock() {
  return installed ? *installed : system_clock;
}

void setClock(Clock* c) {
  installed = c;
}

}  // namespace kv::platform
