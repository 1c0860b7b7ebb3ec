// One conversation of the proxy server: what a client may make it queue.
#include "relay.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/poll_event_loop.h"

namespace kv::proxy {
namespace {

TEST(RelayTest, AClientCannotMakeTheServerQueueRequestsWithoutBound) {
  platform::ManualClock clock;
  platform::PollEventLoop loop(clock);
  platform::setEventLoop(&loop);
  {
    IpcServer server(loop);
    Relay relay(server, 1, RelayOptions{platform::Millis{60000}, false}, [] {});
    std::size_t accepted = 0;
    for (std::uint32_t t = 1; t <= 2 * kMaxWaitingRequests; ++t)
      accepted += relay.OnRequest(t);
    EXPECT_EQ(accepted, kMaxWaitingRequests);
    EXPECT_EQ(relay.waiting(), kMaxWaitingRequests);
  }
  platform::setEventLoop(nullptr);
}

}  // namespace
}  // namespace kv::proxy
