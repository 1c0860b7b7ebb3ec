// The side the helper programs call: the hand-shake with a viewer that registers
// first, and asking and telling the viewer of a type, each from a thread of a window
// as the file writers will, with the viewer a real program on a thread of its own.
#include "dde/viewer.h"

#include <gtest/gtest.h>

#include <functional>

#include "access/browser_window.h"
#include "access/file_type.h"
#include "core/async.h"
#include "dde/args.h"
#include "dde/automation_fixture.h"

namespace kv {
namespace {

using test::ProgramPeer;

// A thread of the window that pushes one step and notes when it has ended.
struct Caller : FrameData {
  // Runs on the thread's first step (STATE_INIT) and pushes the work under test onto the window's
  // thread.
  std::function<void()> push;
  // Points at the fixture's steps string, so it must outlive the thread; the fixture member does.
  std::string* log = nullptr;
};

// The pushed work runs before the next step, so "done " means it finished and "stopped " means the
// thread was aborted while waiting; returning 1 from STATE_INIT is what brings the thread back
// after the pushed step.
int CallerStep(BrowserWindow*, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<Caller>(data);
  if (state == STATE_ABORT) {
    *d.log += "stopped ";
    return STATE_DONE;
  }
  if (state == STATE_INIT) {
    d.push();
    return 1;
  }
  *d.log += "done ";
  return STATE_DONE;
}

class ViewerTest : public test::AutomationTest {
 protected:
  ViewerTest() {
    // File types are set up before each test and freed in the destructor, so a type defined with
    // FileType_Define does not carry over to the next test.
    FileType_InitDefaults();
    window = NewWindow();
  }
  ~ViewerTest() override { FileType_FreeAll(); }

  AsyncThread* Run(std::function<void()> push) {
    auto caller = std::make_unique<Caller>();
    caller->push = std::move(push);
    caller->log = &steps;
    // The new thread takes ownership of the Caller; the returned pointer is only used for its id.
    return Async_CreateThread(CallerStep, std::move(caller), window);
  }
  void AwaitSteps(const std::string& want) {
    // Pumps the loop until steps matches exactly, so "stopped " never satisfies a wait for "done
    // ".
    test::PumpUntil(loop, [&] { return steps == want; });
  }

  BrowserWindow* window = nullptr;
  std::string steps;
};

TEST_F(ViewerTest, AViewerThatRegistersInTimeReleasesTheWindow) {
  ProgramPeer viewer("VIEWER");
  viewer.AnswerWith("WWW_RegisterNow", {true, Dde_NumberReply(5)});
  bool registered = false;
  AsyncThread* thread = Run([&] { Dde_PushRegisterNow(window, "VIEWER", &registered); });
  // The id is kept and the thread looked up again on each pump; the loop checks the lookup for
  // null before reading it.
  int id = thread->id;
  test::PumpUntil(loop, [&] {
    AsyncThread* t = Async_ThreadById(id);
    return t && (t->blocked & kBlockedWindow) != 0;
  });
  // The viewer is asked to register and given the program's own name and 1.
  EXPECT_EQ(viewer.Heard(), (std::vector<std::string>{R"(WWW_RegisterNow? "ZEPHRA",1)"}));

  // The viewer answered 5, so 4999 ms is one millisecond short of its five seconds and the window
  // stays blocked.
  clock.advance(platform::Millis{4999});
  Settle();
  EXPECT_EQ(steps, "") << "it still has time";
  // Registration done for id 1 releases the window, and the pushed step ends with "done ".
  EXPECT_EQ(Call("WWW_RegisterDone", "1").status, IpcStatus::kOk);
  AwaitSteps("done ");
  EXPECT_TRUE(registered);
  EXPECT_EQ(Number("WWW_OpenURL", R"("fake://h/a","",1,0,"","","","VIEWER")"), 2)
      << "the hand-shake took id 1";
}

TEST_F(ViewerTest, AViewerThatTakesTooLongStopsTheWindowsThreads) {
  ProgramPeer viewer("VIEWER");
  viewer.AnswerWith("WWW_RegisterNow", {true, Dde_NumberReply(2)});
  bool registered = false;
  Run([&] { Dde_PushRegisterNow(window, "VIEWER", &registered); });
  AwaitHeard(viewer, 1);
  test::PumpUntil(loop, [&] { return (Async_Threads().front()->blocked & kBlockedWindow) != 0; });
  // With an answer of 2, reaching exactly 2000 ms is enough: the window's thread is aborted and
  // registered stays false.
  clock.advance(platform::Millis{2000});
  Settle();
  EXPECT_EQ(steps, "stopped ");
  EXPECT_FALSE(registered);
  EXPECT_EQ(Call("WWW_RegisterDone", "1").status, IpcStatus::kOk) << "too late: nothing happens";

  // A viewer that is not there cannot be waited for.
  steps.clear();
  // No peer answers to "NOBODY", so the push does not block the window and the step ends at once.
  Run([&] { Dde_PushRegisterNow(window, "NOBODY", &registered); });
  AwaitSteps("done ");
  EXPECT_FALSE(registered);
}

TEST_F(ViewerTest, TheViewerOfATypeIsAskedAndTold) {
  FormatAtom mpeg = FileType_Define("video/mpeg", {})->type;
  int shown = -1;
  std::string file = "/tmp/kept.mpg";
  // The viewer hears QueryViewer before ViewDocCache although it is pushed second, so the two
  // pushed steps run last-pushed first.
  Run([&] {
    Dde_PushViewDocCache(window, "http://h/a.mpg", mpeg, &shown);
    Dde_PushQueryViewer("http://h/a.mpg", mpeg, &file);
  });
  AwaitSteps("done ");
  EXPECT_EQ(shown, 1) << "no viewer: the caller goes on as if the viewer had it";
  // Without a viewer the file path is left as it was.
  EXPECT_EQ(file, "/tmp/kept.mpg");

  ProgramPeer viewer("VIEWER");
  // Registering VIEWER for video/mpeg answers 1; from here both pushes reach this peer.
  ASSERT_EQ(Number("WWW_RegisterViewer", R"("VIEWER","video/mpeg",0)"), 1);
  viewer.AnswerWith("WWW_ViewDocCache", {true, Dde_NumberReply(0)});
  // The reply is the quoted path followed by a NUL byte, and the caller must unquote it into the
  // path with its space.
  viewer.AnswerWith("WWW_QueryViewer", {true, Dde_Quote("/home/u/the file.mpg") + '\0'});
  steps.clear();
  Run([&] {
    Dde_PushViewDocCache(window, "http://h/a.mpg", mpeg, &shown);
    Dde_PushQueryViewer("http://h/a.mpg", mpeg, &file);
  });
  AwaitSteps("done ");
  // The viewer's answer 0 replaces the earlier 1, showing the reply is passed through.
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(file, "/home/u/the file.mpg");
  // Sent directly rather than pushed, with the window's id, which is 1 here.
  Dde_ViewDocFile(file, "http://h/a.mpg", mpeg, window->window_id);
  // Three messages in all: the two pushed queries in run order, then the file notice with the
  // unquoted path quoted again.
  EXPECT_EQ(AwaitHeard(viewer, 3),
            (std::vector<std::string>{
                R"(WWW_QueryViewer? "http://h/a.mpg","video/mpeg")",
                R"(WWW_ViewDocCache? "http://h/a.mpg",1)",
                R"(WWW_ViewDocFile "/home/u/the file.mpg","http://h/a.mpg","video/mpeg",1)",
            }));
}

}  // namespace
}  // namespace kv
