// A test fixture base that gives each test a fresh engine runtime: a poll() event
// loop on a manual clock installed as the program's loop, an empty thread list, a
// free event wait table and the hidden window.
#pragma once

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/poll_event_loop.h"

namespace kv::test {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest();
  ~EngineTest() override;

  // Serves everything ready and steps threads until nothing is runnable.
  void RunUntilIdle() { loop.runUntilIdle(); }

  platform::ManualClock clock;
  platform::PollEventLoop loop{clock};
};

}  // namespace kv::test
