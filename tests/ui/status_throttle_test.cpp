// Coalesced status repaints, on the test loop's manual clock: a lone change
// paints at once, a burst paints once more when the interval ends, and a fast
// local load of a 10 MB page paints its status bar a few dozen times at most.
#include "ui/status_throttle.h"

#include <gtest/gtest.h>

#include "access/url.h"
#include "access/window_load.h"
#include "navigation/nav_fixture.h"

namespace kv {
namespace {

using platform::Millis;

class StatusThrottleTest : public test::EngineTest {};

TEST_F(StatusThrottleTest, ABurstOfChangesPaintsOnceMore) {
  int painted = 0;
  StatusThrottle throttle([&] { ++painted; });
  throttle.Changed();
  EXPECT_EQ(painted, 1) << "a lone change shows at once";
  for (int i = 0; i < 1000; ++i)
    throttle.Changed();
  EXPECT_EQ(painted, 1);
  EXPECT_TRUE(throttle.Pending());
  clock.advance(Millis{99});
  RunUntilIdle();
  EXPECT_EQ(painted, 1);
  clock.advance(Millis{1});
  RunUntilIdle();
  EXPECT_EQ(painted, 2) << "the burst's last state is painted when the interval ends";
  EXPECT_FALSE(throttle.Pending());
  clock.advance(Millis{500});
  throttle.Changed();
  EXPECT_EQ(painted, 3) << "after a quiet interval a change shows at once again";
}

TEST_F(StatusThrottleTest, ADestroyedThrottleLeavesNoTimer) {
  int painted = 0;
  {
    StatusThrottle throttle([&] { ++painted; });
    throttle.Changed();
    throttle.Changed();
  }
  clock.advance(Millis{200});
  RunUntilIdle();
  EXPECT_EQ(painted, 1);
}

// A status display that draws through a throttle, as the frame's status bar
// does, and counts what reaches it. Each change the engine makes is taken to
// cost a millisecond, so the load takes time on the manual clock in proportion to
// the blocks it delivers.
class CountingDisplay final : public StatusDisplay {
 public:
  CountingDisplay(platform::ManualClock& clock) : clock_(clock) {}
  void DrawStatusText() override { Change(); }
  void DrawGauge(int) override { Change(); }
  int changes = 0;
  StatusThrottle throttle{[] {}};

 private:
  void Change() {
    ++changes;
    clock_.advance(Millis{1});
    throttle.Changed();
  }
  platform::ManualClock& clock_;
};

class StatusLoadTest : public test::WindowNavTest {};

TEST_F(StatusLoadTest, AFastLoadOfABigPagePaintsAFewDozenTimes) {
  std::string page = "<title>Big</title>\n";
  const std::string paragraph =
      "<p>A paragraph of <b>bold</b> and <i>italic</i> text with a <a href=\"x.htm\">link</a> "
      "that goes on for a while so that the page grows quickly to its size.\n";
  while (page.size() < 10 * 1024 * 1024)
    page += paragraph;
  test::WriteFile(Path("big.htm"), page);

  BrowserWindow* window = Window_Create();
  CountingDisplay display(clock);
  window->status.display = &display;
  LoadUrlOptions options;
  options.record = true;
  Window_LoadUrl(window, Url_FromLocalFile(Path("big.htm")), std::move(options));
  RunUntilIdle();
  clock.advance(Millis{200});
  RunUntilIdle();
  window->status.display = nullptr;

  EXPECT_GT(display.changes, 50) << "the load reports its progress block by block";
  EXPECT_LE(display.throttle.paints(), display.changes / 10 + 2);
  EXPECT_LE(display.throttle.paints(), 60) << display.changes << " changes";
}

}  // namespace
}  // namespace kv
