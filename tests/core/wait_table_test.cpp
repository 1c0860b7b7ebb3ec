// The event wait table: parking threads on sockets and requests, delivery,
// time-outs and the limits of the table.
#include "core/wait_table.h"

#include <vector>

#include "core/async.h"
#include "core/hidden_window.h"
#include "support/test_loop.h"

namespace kv {
namespace {

// Waits on a socket (or a request handle) and records what it finally reads.
struct Waiter : FrameData {
  // A socket of -1 means the waiter parks on the request handle instead; WaitFn makes that choice
  // again in every state from this field alone.
  int socket = -1;
  int handle = 0;
  // Both pointers lead into the fixture, so what the thread read and how often parking failed
  // outlive its frame data.
  std::vector<std::uint32_t>* seen = nullptr;
  int* failed = nullptr;
};

int WaitFn(BrowserWindow*, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<Waiter>(data);
  switch (state) {
    case STATE_INIT: {
      // A nonzero return means the wait could not be parked, as when the table is full; the thread
      // then counts a failure and ends instead of waiting for nothing.
      int r = d.socket != -1 ? Wait_OnSocket(d.socket) : Wait_OnAsyncHandle(d.handle);
      if (r != 0) {
        if (d.failed) ++*d.failed;
        return STATE_DONE;
      }
      return 1;
    }
    case 1: {
      std::uint32_t word = 0;
      WaitTake took = d.socket != -1 ? Wait_TakeSocketResult(d.socket, &word)
                                     : Wait_TakeHandleResult(d.handle, &word);
      // A wake-up without a stored result parks again and stays in state 1, so the thread only
      // finishes once a word was actually taken.
      if (took == WaitTake::kNotYet) {
        (d.socket != -1 ? Wait_OnSocket(d.socket) : Wait_OnAsyncHandle(d.handle));
        return 1;
      }
      d.seen->push_back(word);
      return STATE_DONE;
    }
    case STATE_ABORT:
      // On abort a socket waiter calls Wait_CancelSocket; a handle waiter just returns its state.
      if (d.socket != -1) Wait_CancelSocket(d.socket);
      return state;
    default:
      return state;
  }
}

class WaitTableTest : public test::EngineTest {
 protected:
  // The window defaults to null, so a waiter belongs to no window unless a test passes one, as the
  // modal tests do with kWindow.
  AsyncThread* StartWaiter(int socket, int handle = 0, BrowserWindow* window = nullptr) {
    auto d = std::make_unique<Waiter>();
    d->socket = socket;
    d->handle = handle;
    d->seen = &seen;
    d->failed = &failed;
    return Async_CreateThread(WaitFn, std::move(d), window);
  }
  std::vector<std::uint32_t> seen;
  int failed = 0;
};

TEST_F(WaitTableTest, SocketEventReachesTheWaitingThroughTheHiddenWindow) {
  StartWaiter(7);
  RunUntilIdle();
  EXPECT_EQ(Async_Step(), 0);                   // parked
  HiddenWindow_Post(WM_SOCKET_EVENT, 9, 0x55);  // nobody waits on 9: dropped
  RunUntilIdle();
  EXPECT_TRUE(seen.empty());
  // The event's second argument is the socket and the third the word the waiter takes, unchanged.
  HiddenWindow_Post(WM_SOCKET_EVENT, 7, 0x00010001);
  RunUntilIdle();
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{0x00010001}));
  EXPECT_FALSE(Async_AnyThreads());
}

TEST_F(WaitTableTest, AsyncRequestCompletionReachesItsWaiter) {
  StartWaiter(-1, 1234);
  RunUntilIdle();
  HiddenWindow_Post(WM_ASYNC_DONE, 1234, 17);
  RunUntilIdle();
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{17}));
}

TEST_F(WaitTableTest, SecondEventBeforeTheReadOverwritesTheFirst) {
  StartWaiter(7);
  RunUntilIdle();
  // Both events arrive before the thread runs again, and the socket's entry keeps only the last
  // word, so the waiter reads 2 and never 1.
  Wait_SocketEvent(7, 1);
  Wait_SocketEvent(7, 2);
  RunUntilIdle();
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{2}));
}

TEST_F(WaitTableTest, TimeoutDeliversWaitTimedOut) {
  StartWaiter(7);
  RunUntilIdle();
  // Nothing arrives at 29999 ms; the last millisecond fires the timer, which delivers
  // WAIT_TIMED_OUT as the result word.
  Wait_StartTimeout(7, platform::Millis{30000});
  clock.advance(platform::Millis{29999});
  RunUntilIdle();
  EXPECT_TRUE(seen.empty());
  clock.advance(platform::Millis{1});
  RunUntilIdle();
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{WAIT_TIMED_OUT}));
  EXPECT_EQ(WAIT_TIMED_OUT, 0xABADFACEu);
}

TEST_F(WaitTableTest, FullTableMakesTheWaitFailAndDestructionFreesSlots) {
  std::vector<AsyncThread*> waiters;
  for (int s = 0; s < kEventWaitSlots; ++s)
    waiters.push_back(StartWaiter(100 + s));
  RunUntilIdle();
  EXPECT_EQ(failed, 0);
  StartWaiter(500);
  RunUntilIdle();
  EXPECT_EQ(failed, 1);  // the 33rd could not park and ended its operation

  // Socket 100's time-out is armed and its waiter destroyed at once; the destruction must free
  // both the timer and the slot, so waiter 600 parks without a failure and the taken count is
  // still exactly the slot count.
  Wait_StartTimeout(100, platform::Millis{1000});
  Async_DestroyThread(waiters[0]);
  EXPECT_EQ(loop.activeTimers(), 0u);  // its time-out went with it
  StartWaiter(600);
  RunUntilIdle();
  EXPECT_EQ(failed, 1);
  int taken = 0;
  for (const auto& slot : Wait_Table())
    taken += slot.socket != -1;
  EXPECT_EQ(taken, kEventWaitSlots);
}

// Parks on a socket, then immediately tries to take the result.
int TakesTooEarly(BrowserWindow*, int state, FrameDataPtr&) {
  if (state == STATE_INIT) {
    EXPECT_EQ(Wait_OnSocket(3), 0);
    std::uint32_t out = 99;
    EXPECT_EQ(Wait_TakeSocketResult(3, &out), WaitTake::kNotYet);
    EXPECT_EQ(out, 99u);
    // A second wait on the same socket reuses its entry rather than taking another, which the slot
    // count of 1 for socket 3 confirms.
    EXPECT_EQ(Wait_OnSocket(3), 0);  // waits again in the same slot
    return 1;
  }
  return STATE_DONE;
}

TEST_F(WaitTableTest, TakingBeforeDeliverySaysNotYetAndWaitingAgainReusesTheSlot) {
  Async_CreateThread(TakesTooEarly, nullptr, nullptr);
  RunUntilIdle();
  int taken = 0;
  for (const auto& slot : Wait_Table())
    taken += slot.socket == 3;
  EXPECT_EQ(taken, 1);
  std::uint32_t out = 0;
  // A socket with no entry gives kNoSlot, told apart from kNotYet, which means an entry exists but
  // holds no word.
  EXPECT_EQ(Wait_TakeSocketResult(44, &out), WaitTake::kNoSlot);
}

BrowserWindow* const kWindow = reinterpret_cast<BrowserWindow*>(std::uintptr_t{0x40});

TEST_F(WaitTableTest, EndOfAModalCallDoesNotWakeAThreadParkedOnTheNetwork) {
  StartWaiter(7, 0, kWindow);
  RunUntilIdle();
  // Unblocking after a modal call does not count as the socket's event: the thread stays parked
  // until the real event reaches it.
  Async_BlockWindowThreads(kWindow);
  Async_UnblockWindowThreads(kWindow);
  EXPECT_EQ(Async_Step(), 0);
  Wait_SocketEvent(7, 5);
  RunUntilIdle();
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{5}));
}

TEST_F(WaitTableTest, SocketEventDoesNotReleaseAThreadHeldByAModalCall) {
  StartWaiter(7, 0, kWindow);
  RunUntilIdle();
  Async_BlockWindowThreads(kWindow);
  // The event is stored while the thread is held, and the thread only runs after the unblock, then
  // reading the stored 5.
  Wait_SocketEvent(7, 5);
  EXPECT_EQ(Async_Step(), 0);
  Async_UnblockWindowThreads(kWindow);
  RunUntilIdle();
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{5}));
}

}  // namespace
}  // namespace kv
