// The login question between a load thread and the dialog: the thread waits for
// the answer, and an answer that comes after the thread ended goes nowhere.
#include "ui/login_prompt.h"

#include <gtest/gtest.h>

#include "access/browser_window.h"
#include "core/async.h"
#include "support/test_loop.h"

namespace kv {
namespace {

// What the asking thread read when it ran again.
std::string g_read;

// Keeps the request between the two steps, so the second step can read the answer the dialog wrote
// into it.
struct AskData : FrameData {
  std::shared_ptr<LoginRequest> request;
};

// The first step asks and returns 1 so the thread runs again later. Step 1 writes "user/password",
// or "no answer" when the answer is empty, into g_read, so g_read stays empty until that step has
// run.
int AskStep(BrowserWindow* window, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<AskData>(data);
  switch (state) {
    case STATE_INIT:
      d.request = Login_Ask(window, "Login failed as User:anonymous.", false);
      return 1;
    case 1:
      g_read = d.request->answer ? d.request->answer->user + "/" + d.request->answer->password
                                 : "no answer";
      return STATE_DONE;
    default:
      return STATE_DONE;
  }
}

class LoginPromptTest : public test::EngineTest {
 protected:
  LoginPromptTest() {
    g_read.clear();
    // Captures the request instead of showing a dialog, so each test answers it by hand.
    // RunUntilIdle then runs the thread up to its question.
    Login_SetPrompter([this](BrowserWindow*, std::shared_ptr<LoginRequest> request) {
      asked = std::move(request);
    });
    window = Window_Create();
    Async_CreateThread(AskStep, std::make_unique<AskData>(), window);
    RunUntilIdle();
  }
  ~LoginPromptTest() override {
    // Clears the prompter first, so a lambda that captures this fixture is not kept after the
    // fixture is gone.
    Login_SetPrompter(nullptr);
    Window_DestroyAll();
  }

  BrowserWindow* window = nullptr;
  std::shared_ptr<LoginRequest> asked;
};

TEST_F(LoginPromptTest, TheThreadWaitsForTheAnswer) {
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->message, "Login failed as User:anonymous.");
  EXPECT_EQ(g_read, "") << "blocked while the dialog is open";
  // The 300-character password is cut to kLoginFieldMax before the thread reads it.
  EXPECT_TRUE(Login_Answer(asked, {true, "ann", std::string(300, 'p')}));
  RunUntilIdle();
  EXPECT_EQ(g_read, "ann/" + std::string(kLoginFieldMax, 'p'));
  EXPECT_FALSE(Login_Answer(asked, {true, "again", "x"})) << "answered once";
}

TEST_F(LoginPromptTest, CancelGivesEmptyFields) {
  // A cancelled answer still wakes the thread, but with both fields empty, so it reads "/" and not
  // "no answer".
  Login_Answer(asked, {false, "typed", "but cancelled"});
  RunUntilIdle();
  EXPECT_EQ(g_read, "/");
}

TEST_F(LoginPromptTest, AnAnswerAfterTheThreadEndedGoesNowhere) {
  // Ends the thread before any answer, so Login_Answer returns false and the step that would write
  // g_read never runs.
  Async_DestroyWindowThreads(window);
  EXPECT_FALSE(Async_AnyThreads());
  EXPECT_FALSE(Login_Answer(asked, {true, "ann", "secret"}));
  RunUntilIdle();
  EXPECT_EQ(g_read, "");
}

}  // namespace
}  // namespace kv
