// The deferred modal call: a thread asks for a dialog, the dialog runs from the
// hidden window outside any step, and the thread carries on with the answer.
#include <string>
#include <vector>

#include "core/async.h"
#include "support/test_loop.h"

namespace kv {
namespace {

std::vector<std::string> journal;
BrowserWindow* const kWindow = reinterpret_cast<BrowserWindow*>(std::uintptr_t{0x80});

struct Asker : FrameData {
  int answer = 0;
};

int AskFn(BrowserWindow* window, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<Asker>(data);
  if (state == STATE_INIT) {
    int* answer = &d.answer;
    ModalCall call;
    call.window = window;
    call.callback = [answer] {
      journal.push_back(Async_CurrentThread() ? "dialog inside a step" : "dialog");
      *answer = 7;
    };
    EXPECT_EQ(Async_PostModalCall(std::move(call)), 0);
    return 1;
  }
  if (state == 1) journal.push_back("answer " + std::to_string(d.answer));
  return STATE_DONE;
}

int Sibling(BrowserWindow*, int state, FrameDataPtr&) {
  journal.push_back("sibling");
  return state == STATE_ABORT ? state : STATE_DONE;
}

class ModalCallTest : public test::EngineTest {
 protected:
  ModalCallTest() {
    journal.clear();
    Async_SetModalGuard(
        {[](BrowserWindow* w) { journal.push_back(w == kWindow ? "disable" : "?"); },
         [](BrowserWindow*) { journal.push_back("enable"); }});
  }
};

TEST_F(ModalCallTest, DialogRunsOutsideAStepWithTheWindowsThreadsHeld) {
  Async_CreateThread(AskFn, std::make_unique<Asker>(), kWindow);
  Async_Step();  // posts the call and blocks the window's threads
  Async_CreateThread(Sibling, nullptr, kWindow);
  Async_BlockWindowThreads(kWindow);  // as the poster did for the threads it had
  EXPECT_EQ(Async_Step(), 0);
  RunUntilIdle();
  EXPECT_EQ(journal,
            (std::vector<std::string>{"disable", "dialog", "enable", "sibling", "answer 7"}));
}

TEST_F(ModalCallTest, CallOfAThreadThatEndedMeanwhileIsNotRun) {
  AsyncThread* asker = Async_CreateThread(AskFn, std::make_unique<Asker>(), kWindow);
  Async_Step();
  Async_CreateThread(Sibling, nullptr, kWindow);
  Async_BlockWindowThreads(kWindow);
  Async_DestroyThread(asker);
  RunUntilIdle();
  // No dialog writes into the ended thread's data; the window's others run again.
  EXPECT_EQ(journal, (std::vector<std::string>{"sibling"}));
}

}  // namespace
}  // namespace kv
