// The splash window's two pictures and its end, on a manual clock.
#include "shell/splash_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include "platform/clock.h"
#include "platform/poll_event_loop.h"

namespace kv::shell {
namespace {

// On the manual clock, timers fire only when dispatchPending runs after the clock has moved. At
// kSplashMillis - 1 the first picture still shows, and exactly kSplashMillis switches to the
// second. A further kSplashMillis closes the window; once its deletion is flushed, no timer is
// left.
TEST(SplashWindowTest, ShowsTheFirstPictureThenTheSecondThenGoes) {
  platform::ManualClock clock;
  platform::PollEventLoop loop(clock);
  platform::setEventLoop(&loop);
  QPointer<SplashWindow> splash = SplashWindow_Show();
  ASSERT_TRUE(splash);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_EQ(splash->picture(), 0);
  EXPECT_FALSE(splash->testAttribute(Qt::WA_QuitOnClose)) << "never keeps the program alive";

  clock.advance(platform::Millis{kSplashMillis - 1});
  loop.dispatchPending();
  EXPECT_EQ(splash->picture(), 0);
  clock.advance(platform::Millis{1});
  loop.dispatchPending();
  ASSERT_TRUE(splash);
  EXPECT_EQ(splash->picture(), 1);
  EXPECT_TRUE(splash->isVisible());

  clock.advance(platform::Millis{kSplashMillis});
  loop.dispatchPending();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(splash.isNull());
  EXPECT_EQ(loop.activeTimers(), 0u);
  platform::setEventLoop(nullptr);
}

}  // namespace
}  // namespace kv::shell
