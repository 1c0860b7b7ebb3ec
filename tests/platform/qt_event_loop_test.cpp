// The Qt event loop: the same contract as the poll loop, served by Qt's own loop,
// and the idle timer that is armed only while there is idle work.
#include "platform/qt/qt_event_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <string>
#include <thread>
#include <vector>

#include "core/async.h"
#include "core/hidden_window.h"
#include "core/main_loop.h"
#include "core/wait_table.h"

namespace kv::platform {
namespace {

// Runs Qt's loop until `done` holds; a generous deadline turns a hang into a failure.
template <typename Pred>
bool SpinUntil(Pred done) {
  QEventLoop nested;
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.start(5000);
  while (!done() && deadline.isActive())
    nested.processEvents(QEventLoop::WaitForMoreEvents);
  return done();
}

class QtEventLoopTest : public ::testing::Test {
 protected:
  QtEventLoopTest() { setEventLoop(&loop); }
  ~QtEventLoopTest() override { setEventLoop(nullptr); }
  QtEventLoop loop;
  std::vector<std::string> log;
};

TEST_F(QtEventLoopTest, MessagesFromAnotherThreadArriveInOrder) {
  TargetId t = loop.addTarget([&](const Message& m) { log.push_back(std::to_string(m.wparam)); });
  TargetId gone = loop.addTarget([&](const Message&) { log.push_back("gone"); });
  std::thread poster([&] {
    for (int i = 1; i <= 3; ++i)
      loop.post(t, {1, static_cast<std::uintptr_t>(i), 0});
    loop.post(gone, {});
  });
  poster.join();
  loop.removeTarget(gone);
  ASSERT_TRUE(SpinUntil([&] { return log.size() == 3; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(QtEventLoopTest, OneShotAndRepeatingTimers) {
  int once = 0, rep = 0;
  loop.startTimer(Millis{1}, TimerKind::OneShot, [&](TimerId) { ++once; });
  TimerId r = loop.startTimer(Millis{1}, TimerKind::Repeating, [&](TimerId) { ++rep; });
  ASSERT_TRUE(SpinUntil([&] { return rep >= 3; }));
  loop.stopTimer(r);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST_F(QtEventLoopTest, WatchSeesAPipeBecomeReadable) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  unsigned seen = 0;
  WatchId w = loop.watchFd(fds[0], kFdRead, [&](int fd, unsigned events) {
    char c;
    [[maybe_unused]] auto n = ::read(fd, &c, 1);
    seen |= events;
  });
  ASSERT_EQ(::write(fds[1], "x", 1), 1);
  ASSERT_TRUE(SpinUntil([&] { return seen != 0; }));
  EXPECT_EQ(seen, unsigned{kFdRead});
  loop.unwatchFd(w);
  ::close(fds[0]);
  ::close(fds[1]);
}

// A thread that runs for a few steps, then parks on a socket.
int StepsThenParks(BrowserWindow*, int state, FrameDataPtr&) {
  if (state < 3) return state + 1;
  if (state == 3) {
    Wait_OnSocket(5);
    return 4;
  }
  return STATE_DONE;
}

TEST_F(QtEventLoopTest, ThreadsRunFromTheIdleTimerWhichStopsWhenAllAreBlocked) {
  Async_Init();
  Wait_Init();
  HiddenWindow_Create();
  MainLoop_Attach();
  EXPECT_FALSE(loop.idleArmed());
  Async_CreateThread(StepsThenParks, nullptr, nullptr);
  EXPECT_TRUE(loop.idleArmed());
  ASSERT_TRUE(SpinUntil([&] { return !loop.idleArmed(); }));
  EXPECT_TRUE(Async_AnyThreads());  // parked: the program now sleeps
  EXPECT_EQ(loop.activeTimers(), 0u);

  HiddenWindow_Post(WM_SOCKET_EVENT, 5, 1);
  ASSERT_TRUE(SpinUntil([&] { return !Async_AnyThreads(); }));
  ASSERT_TRUE(SpinUntil([&] { return !loop.idleArmed(); }));
  HiddenWindow_Destroy();
  Async_SetWakeHook(nullptr);
}

TEST_F(QtEventLoopTest, ThreadsKeepRunningInsideANestedLoop) {
  Async_Init();
  Wait_Init();
  MainLoop_Attach();
  static int steps;
  steps = 0;
  Async_CreateThread([](BrowserWindow*, int state,
                        FrameDataPtr&) { return ++steps == 5 ? STATE_DONE : state + 1; },
                     nullptr, nullptr);
  // A modal dialog's loop is a nested QEventLoop; it must serve the idle timer.
  QEventLoop modal;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &modal, [&] {
    if (!Async_AnyThreads()) modal.quit();
  });
  poll.start(1);
  QTimer::singleShot(5000, &modal, [&] { modal.quit(); });
  modal.exec();
  EXPECT_EQ(steps, 5);
  Async_SetWakeHook(nullptr);
}

}  // namespace
}  // namespace kv::platform

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
