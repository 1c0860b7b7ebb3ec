// The scheduler: order of steps, frame stacks, destruction and blocking.
#include "core/async.h"

#include <string>
#include <vector>

#include "support/test_loop.h"

namespace kv {
namespace {

// Shared by every state function in this file and cleared by the fixture before each test.
std::vector<std::string> journal;

// A frame that writes every call it gets into the journal as "<name>:<state>".
struct Step : FrameData {
  std::string name;
  int finish_after = 1;  // calls before it returns STATE_DONE; 0: never
  // Counted only on calls other than abort calls.
  int calls = 0;
  // Incremented by the destructor, so a test can see when the scheduler frees the frame's data.
  int* freed = nullptr;
  explicit Step(std::string n, int after = 1, int* f = nullptr)
      : name(std::move(n)), finish_after(after), freed(f) {}
  ~Step() override {
    if (freed) ++*freed;
  }
};

// Logs the call. An abort returns STATE_ABORT; otherwise the state moves on by one. For example,
// finish_after 3 gives the calls 0, 1 and 2, with STATE_DONE returned on the third.
int Record(BrowserWindow*, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<Step>(data);
  journal.push_back(d.name + ":" + std::to_string(state));
  if (state == STATE_ABORT) return STATE_ABORT;
  ++d.calls;
  if (d.finish_after != 0 && d.calls >= d.finish_after) return STATE_DONE;
  return state + 1;
}

FrameDataPtr Data(std::string name, int after = 1, int* freed = nullptr) {
  return std::make_unique<Step>(std::move(name), after, freed);
}

// Distinct fake pointers, used only to tell which window owns a thread; none is a real window.
BrowserWindow* Window(int n) {
  return reinterpret_cast<BrowserWindow*>(static_cast<std::uintptr_t>(n * 16));
}

class AsyncTest : public test::EngineTest {
 protected:
  AsyncTest() { journal.clear(); }
};

TEST_F(AsyncTest, NoThreadsMeansNoStep) {
  EXPECT_EQ(Async_Step(), 0);
}

TEST_F(AsyncTest, RunnableThreadsAreSteppedRoundRobinNewestFirst) {
  Async_CreateThread(Record, Data("A", 0), nullptr);
  Async_CreateThread(Record, Data("B", 0), nullptr);
  Async_CreateThread(Record, Data("C", 0), nullptr);
  for (int i = 0; i < 6; ++i)
    ASSERT_EQ(Async_Step(), 1);
  // Each round visits the threads newest first, C, B, then A, and then starts again.
  EXPECT_EQ(journal, (std::vector<std::string>{"C:0", "B:0", "A:0", "C:1", "B:1", "A:1"}));
}

TEST_F(AsyncTest, NewThreadRunsAfterTheOlderOnesBehindTheCursor) {
  Async_CreateThread(Record, Data("A", 0), nullptr);
  Async_CreateThread(Record, Data("B", 0), nullptr);
  Async_Step();  // B; the cursor moves on to A
  Async_CreateThread(Record, Data("N", 0), nullptr);
  Async_Step();
  Async_Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"B:0", "A:0", "N:0"}));
}

TEST_F(AsyncTest, ThreadFinishingOnItsFirstCallIsGoneAfterThatStep) {
  int freed = 0;
  Async_CreateThread(Record, Data("A", 1, &freed), nullptr);
  EXPECT_EQ(Async_Step(), 1);
  EXPECT_FALSE(Async_AnyThreads());
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(journal, (std::vector<std::string>{"A:0"}));  // no abort call
}

// Pushes "sub" on its first call and finishes in the same call, or (resume) waits
// for the sub-operation and finishes when called again.
struct Caller : FrameData {
  // Chooses whether the caller finishes in the call that pushes the callee, or waits for the
  // callee's result.
  bool resume = false;
  int* result = nullptr;
};
struct Callee : FrameData {
  int* result = nullptr;
};

// Returns 1 from its first call, then writes 42 through the shared pointer on its second call.
int CalleeFn(BrowserWindow*, int state, FrameDataPtr& data) {
  journal.push_back("sub:" + std::to_string(state));
  if (state == STATE_ABORT) return state;
  auto& d = FrameData_As<Callee>(data);
  if (state == STATE_INIT) return 1;
  *d.result = 42;
  return STATE_DONE;
}

// Pushes a callee during its STATE_INIT call. Returning STATE_DONE ends the caller, so the callee
// runs in its place; returning 1 means the caller is called again with state 1 after the callee
// finishes.
int CallerFn(BrowserWindow*, int state, FrameDataPtr& data) {
  journal.push_back("caller:" + std::to_string(state));
  if (state == STATE_ABORT) return state;
  auto& d = FrameData_As<Caller>(data);
  if (state == STATE_INIT) {
    auto callee = std::make_unique<Callee>();
    callee->result = d.result;
    Async_PushFrame(CalleeFn, std::move(callee));
    return d.resume ? 1 : STATE_DONE;
  }
  journal.push_back("caller saw " + std::to_string(*d.result));
  return STATE_DONE;
}

TEST_F(AsyncTest, FramePushedByAFinishingFrameReturnsToItsCaller) {
  int result = 0;
  auto data = std::make_unique<Caller>();
  data->result = &result;
  Async_CreateThread(CallerFn, std::move(data), nullptr);
  while (Async_Step() == 1) {
  }
  // Once it had finished, the caller was never called again, yet the callee still ran to its end.
  EXPECT_EQ(journal, (std::vector<std::string>{"caller:0", "sub:0", "sub:1"}));
  EXPECT_EQ(result, 42);
  EXPECT_FALSE(Async_AnyThreads());
}

TEST_F(AsyncTest, CallerResumesAfterItsSubOperation) {
  int result = 0;
  auto data = std::make_unique<Caller>();
  data->result = &result;
  data->resume = true;
  Async_CreateThread(CallerFn, std::move(data), nullptr);
  while (Async_Step() == 1) {
  }
  // After "sub:1", the caller is resumed and reads 42.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"caller:0", "sub:0", "sub:1", "caller:1", "caller saw 42"}));
}

// Pushes a frame named by its data on the first call and then waits forever.
struct Pusher : FrameData {
  std::string name;
  std::string child;
};
// Pushes a Record child that never finishes, then returns 1 forever unless aborted.
int PusherFn(BrowserWindow*, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<Pusher>(data);
  journal.push_back(d.name + ":" + std::to_string(state));
  if (state == STATE_INIT && !d.child.empty()) {
    Async_PushFrame(Record, Data(d.child, 0));
    return 1;
  }
  return state == STATE_ABORT ? state : 1;
}

TEST_F(AsyncTest, DestroyCallsAFrameThatNeverRanWithInitThenAbortsTopDown) {
  auto data = std::make_unique<Pusher>();
  data->name = "bottom";
  data->child = "top";
  AsyncThread* t = Async_CreateThread(PusherFn, std::move(data), nullptr);
  Async_Step();  // bottom runs and pushes "top", which has not run yet
  journal.clear();
  Async_DestroyThread(t);
  // The top frame never ran, so it gets STATE_INIT first. Abort calls, which appear as -1, then go
  // from the top of the stack down.
  EXPECT_EQ(journal, (std::vector<std::string>{"top:0", "top:-1", "bottom:-1"}));
  EXPECT_FALSE(Async_AnyThreads());
}

TEST_F(AsyncTest, NeverRunFrameThatFinishesOnInitGetsNoAbort) {
  int freed = 0;
  AsyncThread* t = Async_CreateThread(Record, Data("A", 1, &freed), nullptr);
  Async_DestroyThread(t);
  // Finishing at STATE_INIT, the frame gets no abort call, and its data is freed once.
  EXPECT_EQ(journal, (std::vector<std::string>{"A:0"}));
  EXPECT_EQ(freed, 1);
}

// Destroys its own window's threads on its first call, then returns normally.
int SelfDestroyer(BrowserWindow* window, int state, FrameDataPtr&) {
  journal.push_back("killer:" + std::to_string(state));
  if (state == STATE_INIT) {
    Async_DestroyWindowThreads(window);
    EXPECT_EQ(Async_Threads().size(), 2u);  // itself and the other window's thread
    return 1;
  }
  return state;
}

// The newest thread runs first, so SelfDestroyer destroys its sibling before the sibling has ever
// run.
TEST_F(AsyncTest, StateFunctionCanDestroyItsOwnWindowsThreads) {
  Async_CreateThread(Record, Data("sibling", 0), Window(1));
  AsyncThread* other = Async_CreateThread(Record, Data("other", 0), Window(2));
  Async_CreateThread(SelfDestroyer, nullptr, Window(1));
  Async_Step();
  auto left = Async_Threads();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0], other);
  // The sibling gets STATE_INIT and then its abort. The killer's own abort comes only after its
  // call has returned.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"killer:0", "sibling:0", "sibling:-1", "killer:-1"}));
}

// Its abort call destroys a thread named in its data.
struct Killer : FrameData {
  AsyncThread* victim = nullptr;
};
// Returns 1 from STATE_INIT and otherwise returns the state it was called with; only the abort
// call destroys the victim.
int AbortKills(BrowserWindow*, int state, FrameDataPtr& data) {
  if (state == STATE_ABORT) {
    journal.push_back("abort kills");
    Async_DestroyThread(FrameData_As<Killer>(data).victim);
  }
  return state == STATE_INIT ? 1 : state;
}

TEST_F(AsyncTest, DestroyingWindowThreadsSurvivesAnAbortThatDestroysASibling) {
  AsyncThread* last = Async_CreateThread(Record, Data("last", 0), Window(1));
  AsyncThread* next = Async_CreateThread(Record, Data("next", 0), Window(1));
  auto killer = std::make_unique<Killer>();
  killer->victim = next;
  Async_CreateThread(AbortKills, std::move(killer), Window(1));
  // Three steps, one for each thread, newest first: the killer, then next, then last.
  Async_Step();
  Async_Step();
  Async_Step();
  journal.clear();
  Async_DestroyWindowThreads(Window(1));
  EXPECT_FALSE(Async_AnyThreads());
  // The killer's abort destroys next while the window's threads are still being destroyed; last is
  // aborted after that.
  EXPECT_EQ(journal, (std::vector<std::string>{"abort kills", "next:-1", "last:-1"}));
  EXPECT_FALSE(Async_ThreadExists(last));
}

TEST_F(AsyncTest, BlockedThreadsAreSkippedAndAllBlockedMeansNoStep) {
  AsyncThread* a = Async_CreateThread(Record, Data("A", 0), nullptr);
  AsyncThread* b = Async_CreateThread(Record, Data("B", 0), nullptr);
  Async_BlockThread(b);
  Async_Step();
  Async_Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"A:0", "A:1"}));
  Async_BlockThread(a);
  // With every thread blocked, a step does nothing and returns 0.
  EXPECT_EQ(Async_Step(), 0);
  Async_UnblockThread(b);
  EXPECT_EQ(Async_Step(), 1);
  EXPECT_EQ(journal.back(), "B:0");
}

TEST_F(AsyncTest, MainLoopStepsUntilEverythingIsBlockedThenSleeps) {
  AsyncThread* a = Async_CreateThread(Record, Data("A", 3), nullptr);
  AsyncThread* b = Async_CreateThread(Record, Data("B", 0), nullptr);
  (void)a;
  // The message blocks B, and it is served before the first step.
  loop.post(loop.addTarget([&](const platform::Message&) { Async_BlockThread(b); }), {});
  RunUntilIdle();
  // The posted message is served before the first step; A then runs to its end.
  EXPECT_EQ(journal, (std::vector<std::string>{"A:0", "A:1", "A:2"}));
  // With every thread finished or blocked, the loop no longer asks for idle time.
  EXPECT_FALSE(loop.idleRequested());
  Async_UnblockThread(b);  // wakes the loop again
  EXPECT_TRUE(loop.idleRequested());
}

TEST_F(AsyncTest, KillAllDuringAStepTakesEffectWhenTheStepEnds) {
  Async_CreateThread(Record, Data("A", 0), nullptr);
  Async_CreateThread(
      [](BrowserWindow*, int state, FrameDataPtr&) {
        if (state == STATE_INIT) {
          Async_KillAll();
          // The kill takes effect only when the current step ends, so threads still exist inside
          // the call.
          EXPECT_TRUE(Async_AnyThreads());
        }
        return 1;
      },
      nullptr, nullptr);
  Async_Step();
  EXPECT_FALSE(Async_AnyThreads());
}

TEST_F(AsyncTest, StepIsRefusedInsideAStep) {
  Async_CreateThread(Record, Data("A", 0), nullptr);
  Async_CreateThread(
      [](BrowserWindow*, int, FrameDataPtr&) {
        // A nested step is refused, so A is never called: the newest thread took the only step.
        EXPECT_EQ(Async_Step(), 0);  // as a modal dialog's own loop would try
        return STATE_DONE;
      },
      nullptr, nullptr);
  EXPECT_EQ(Async_Step(), 1);
  // A was never called.
  EXPECT_TRUE(journal.empty());
}

// Counts its steps and posts a message on the third, as arriving input would.
int steps_taken = 0;
platform::TargetId input_target = 0;
// Never finishes; only the message it posts on its third step can stop the run.
int PostsOnThirdStep(BrowserWindow*, int state, FrameDataPtr&) {
  if (++steps_taken == 3) platform::eventLoop().post(input_target, {});
  return state + 1;
}

TEST_F(AsyncTest, RunWhileIdleStopsWhenInputArrives) {
  steps_taken = 0;
  input_target = loop.addTarget([](const platform::Message&) {});
  Async_CreateThread(PostsOnThirdStep, nullptr, nullptr);
  Async_RunWhileIdle();
  // The run returns after the step that posted the message, so exactly three steps were taken.
  EXPECT_EQ(steps_taken, 3);
}

}  // namespace
}  // namespace kv
