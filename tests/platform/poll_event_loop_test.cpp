// The poll() event loop: message order, timers on a manual clock, descriptor
// watches, the idle handler and quitting.
#include "platform/poll_event_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace kv::platform {
namespace {

// On the manual clock, timers fire only when the test advances the clock.
class PollEventLoopTest : public ::testing::Test {
 protected:
  ManualClock clock;
  PollEventLoop loop{clock};
  std::vector<std::string> log;
};

TEST_F(PollEventLoopTest, MessagesArriveInOrderAndNotAfterTheirTargetIsGone) {
  TargetId a = loop.addTarget([&](const Message& m) { log.push_back("a" + std::to_string(m.id)); });
  TargetId b = loop.addTarget([&](const Message& m) { log.push_back("b" + std::to_string(m.id)); });
  loop.post(a, {1, 0, 0});
  loop.post(b, {2, 0, 0});
  loop.post(a, {3, 0, 0});
  loop.post(b, {4, 0, 0});
  // inputWaiting is true while messages are queued and false once they have been dispatched.
  EXPECT_TRUE(loop.inputWaiting());
  loop.removeTarget(b);
  // Messages for the removed b and for the unknown 999 are dropped without error; a's messages
  // arrive in the order they were posted.
  loop.post(999, {5, 0, 0});  // unknown target
  loop.dispatchPending();
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "a3"}));
  EXPECT_FALSE(loop.inputWaiting());
}

// Trace at clock times 39, 40, 80 and 100: nothing, rep, rep, then once. The repeating timer's
// next turn at 120 is never reached before it is stopped.
TEST_F(PollEventLoopTest, TimersFireWhenTheClockReachesThem) {
  loop.startTimer(Millis{100}, TimerKind::OneShot, [&](TimerId) { log.push_back("once"); });
  TimerId rep =
      loop.startTimer(Millis{40}, TimerKind::Repeating, [&](TimerId) { log.push_back("rep"); });
  clock.advance(Millis{39});
  loop.dispatchPending();
  EXPECT_TRUE(log.empty());
  clock.advance(Millis{1});
  loop.dispatchPending();
  clock.advance(Millis{40});
  loop.dispatchPending();
  clock.advance(Millis{20});
  loop.dispatchPending();
  EXPECT_EQ(log, (std::vector<std::string>{"rep", "rep", "once"}));
  loop.stopTimer(rep);
  clock.advance(Millis{1000});
  loop.dispatchPending();
  EXPECT_EQ(log.size(), 3u);
  // The one-shot timer is removed after it fires, so no timer stays active.
  EXPECT_EQ(loop.activeTimers(), 0u);
}

// Both timers are due at 10. The first handler stops the second before it runs, so the second
// never fires even though it is due in the same pass.
TEST_F(PollEventLoopTest, TimerHandlerMayStopItselfAndOthers) {
  TimerId second = 0;
  TimerId first = loop.startTimer(Millis{10}, TimerKind::Repeating, [&](TimerId self) {
    log.push_back("first");
    loop.stopTimer(self);
    loop.stopTimer(second);
  });
  second =
      loop.startTimer(Millis{10}, TimerKind::OneShot, [&](TimerId) { log.push_back("second"); });
  (void)first;
  clock.advance(Millis{10});
  loop.dispatchPending();
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
}

TEST_F(PollEventLoopTest, WatchReportsReadinessOnlyForTheEventsAskedFor) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  unsigned seen = 0;
  // With an empty event mask the watch reports nothing, even though data is waiting.
  WatchId w = loop.watchFd(fds[0], 0, [&](int, unsigned events) { seen |= events; });
  ASSERT_EQ(::write(fds[1], "x", 1), 1);
  loop.dispatchPending();
  EXPECT_EQ(seen, 0u);
  loop.setWatchEvents(w, kFdRead);
  EXPECT_TRUE(loop.inputWaiting());
  loop.dispatchPending();
  EXPECT_EQ(seen, unsigned{kFdRead});
  ::close(fds[1]);  // hang-up reports both, so the reader sees end of file itself
  seen = 0;
  // After the writer closes, a watch that asks for both events is given both.
  loop.setWatchEvents(w, kFdRead | kFdWrite);
  loop.dispatchPending();
  EXPECT_EQ(seen, unsigned{kFdRead | kFdWrite});
  loop.unwatchFd(w);
  seen = 0;
  // Once unwatched, the pipe is no longer reported, even though it is still readable.
  loop.dispatchPending();
  EXPECT_EQ(seen, 0u);
  ::close(fds[0]);
}

TEST_F(PollEventLoopTest, IdleHandlerRunsOnlyWhenAskedAndAfterInput) {
  TargetId t = loop.addTarget([&](const Message&) { log.push_back("message"); });
  int budget = 2;
  // Trace: the first idle call posts a message and returns true, the message is dispatched, and
  // the second idle call returns false. That ends the run and clears the idle request.
  loop.setIdleHandler([&] {
    log.push_back("idle");
    if (budget == 2) loop.post(t, {});
    return --budget > 0;
  });
  loop.runUntilIdle();
  EXPECT_TRUE(log.empty());  // nobody asked for idle time
  loop.requestIdle();
  loop.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"idle", "message", "idle"}));
  EXPECT_FALSE(loop.idleRequested());
}

TEST_F(PollEventLoopTest, PostFromAnotherThreadWakesABlockedRun) {
  // run() blocks with nothing due; the post from the other thread wakes it, and the handler ends
  // the run with code 23.
  TargetId t = loop.addTarget([&](const Message& m) { loop.quit(static_cast<int>(m.wparam)); });
  std::thread poster([&] { loop.post(t, {1, 23, 0}); });
  int code = loop.run();
  poster.join();
  EXPECT_EQ(code, 23);
}

TEST_F(PollEventLoopTest, RunServesTimersOnAManualClockWhenTheyAreDue) {
  // A manual clock never moves by itself, so run() must not wait for the timer; a
  // due timer is served and the handler ends the run.
  clock.advance(Millis{5});
  // A delay of 0 makes the timer due at the current clock time, 5.
  loop.startTimer(Millis{0}, TimerKind::OneShot, [&](TimerId) { loop.quit(4); });
  EXPECT_EQ(loop.run(), 4);
}

}  // namespace
}  // namespace kv::platform
