// The program's frames: windows opened and closed while others keep working, the
// placement the program writes when it ends, the question before the last window
// closes during a load, and the modal rule with its nesting.
#include "shell/frames.h"

#include <gtest/gtest.h>

#include <QDialog>

#include "core/async.h"
#include "core/preferences_file.h"
#include "shell/about_box.h"
#include "view_fixture.h"

namespace kv::shell::test {
namespace {

// Each test starts from English messages and a stored window size of 420 by 310, with the engine
// installed and the preferences file placed in the test's private directory, so that whatever
// Shell_Exit writes can be read back from there.
class FramesTest : public kv::test::EngineTest {
 protected:
  FramesTest() {
    Prefs().use_japanese_dlgmsg = false;
    Prefs().window_width = 420;
    Prefs().window_height = 310;
    // The program's own wiring: presenters, the file protocol's types, layout.
    Browser_InstallEngine();
    FileType_InitDefaults();
    Preferences_SetFilePath(dir.path() + "/kestravo.ini");
  }
  // Teardown runs in a set order. The exit question is cleared first, because a question set by a
  // test captures that test's locals. Remaining frames are then ended and their deferred deletes
  // flushed, so no frame is left over before the window records, document store factory, file
  // types and preferences path are reset.
  ~FramesTest() override {
    Shell_SetExitQuestion(nullptr);
    Shell_EndWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window_DestroyAll();
    Window_SetDocumentStoreFactory(nullptr);
    FileType_FreeAll();
    Preferences_SetFilePath({});
  }
  std::string Page(const std::string& name, std::string_view bytes) {
    kv::test::WriteFile(dir.path() + "/" + name, bytes);
    return "file://" + dir.path() + "/" + name;
  }
  // Gives an empty string when the frame's view holds no document yet.
  static std::string Shown(FrameWindow* frame) {
    Document* d = frame->view()->document();
    return d ? d->url : std::string();
  }

  kv::test::PrefsGuard prefs;
  kv::test::TempDir dir;
};

// Shell_Frames lists frames newest first, so opening a then b gives {second, first}. Closing one
// frame removes it and its window record while the other frame still loads, and Shell_Exit ends
// the last frame and writes its placement.
TEST_F(FramesTest, TwoWindowsCloseOneTheOtherKeepsWorkingAndExitWritesThePlacement) {
  QPointer<FrameWindow> first = Shell_OpenWindow(Page("a.html", "<P>first"));
  QPointer<FrameWindow> second = Shell_OpenWindow(Page("b.html", "<P>second"));
  ASSERT_TRUE(first && second);
  RunUntilIdle();
  EXPECT_EQ(Shell_Frames(), (std::vector<FrameWindow*>{second, first})) << "newest first";
  EXPECT_EQ(first->size(), QSize(420, 310));
  EXPECT_EQ(second->size(), QSize(420, 310)) << "every frame takes the stored size";

  // close() only schedules the frame's deletion; flushing DeferredDelete events carries it out,
  // which is what turns the QPointer null.
  first->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull()) << "a closed frame goes";
  EXPECT_EQ(Window_Count(), 1);
  const std::string third = Page("c.html", "<P>third");
  Window_LoadUrl(second->window(), third);
  RunUntilIdle();
  EXPECT_EQ(Shown(second), third) << "the other window still loads";

  // The frame is resized away from the stored 420 by 310, so finding 450 and 333 in the file
  // proves that the placement written comes from the frame and not from the old preferences.
  second->resize(450, 333);
  Shell_FrameActivated(second);
  Shell_Exit();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(second.isNull());
  EXPECT_EQ(Window_Count(), 0);
  const std::string ini = kv::test::ReadFile(dir.path() + "/kestravo.ini");
  EXPECT_NE(ini.find("Width=450"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Height=333"), std::string::npos) << ini;
  // The size must appear in two forms: capitalised Width= and Height= keys, and a lowercase width=
  // line directly followed by height=.
  EXPECT_NE(ini.find("width=450\nheight=333"), std::string::npos) << ini;
}

// Async_Threads being non-empty proves the load is still pending when close() is called. The
// question then returns false, so the frame, its window record and its visibility must all
// survive.
TEST_F(FramesTest, ClosingTheLastWindowDuringALoadAsksAndNoKeepsIt) {
  QPointer<FrameWindow> frame = Shell_OpenWindow(Page("a.html", "<P>loading"));
  ASSERT_TRUE(frame);
  ASSERT_FALSE(Async_Threads().empty()) << "the load has not run yet";
  int asked = 0;
  Shell_SetExitQuestion([&] {
    ++asked;
    EXPECT_TRUE(Shell_FramesDisabled()) << "every window is disabled while it asks";
    return false;
  });
  // The question is asked within close() itself, so asked is already 1 when close() returns, and
  // the frames are enabled again once it has answered.
  frame->close();
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_NE(frame->window(), nullptr);
  EXPECT_FALSE(Shell_FramesDisabled());

  // Once the load has ended nothing is asked.
  RunUntilIdle();
  // After RunUntilIdle no thread is running, so this close asks nothing, asked stays 1, and the
  // last window record goes.
  frame->close();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Window_Count(), 0);
}

// Shell_InstallModalGuard makes modal calls respect the lock. Shell_EnableAll(false, true) returns
// true only for the caller that takes the lock; a second taker gets false.
TEST_F(FramesTest, ADialogHoldingTheLockKeepsTheWindowsDisabledThroughANestedErrorBox) {
  QPointer<FrameWindow> one = Shell_OpenWindow();
  QPointer<FrameWindow> two = Shell_OpenWindow();
  ASSERT_TRUE(one && two);
  Shell_InstallModalGuard();

  ASSERT_TRUE(Shell_EnableAll(false, true)) << "a dialog takes the lock";
  EXPECT_FALSE(one->isEnabled());
  EXPECT_FALSE(two->isEnabled());
  EXPECT_FALSE(Shell_EnableAll(false, true)) << "a second dialog is refused";

  // A load's error box opens and closes around its own call.
  ModalCall call;
  call.window = one->window();
  bool ran = false;
  call.callback = [&] {
    ran = true;
    EXPECT_FALSE(one->isEnabled());
  };
  // The posted call returns 0 and runs during RunUntilIdle. Both while it runs and after it ends,
  // the frames stay disabled, because the dialog still holds the lock.
  ASSERT_EQ(Async_PostModalCall(std::move(call)), 0);
  RunUntilIdle();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(one->isEnabled()) << "the error box must not re-enable under the dialog";
  EXPECT_FALSE(two->isEnabled());
  // A frame created while the lock is held starts disabled.
  QPointer<FrameWindow> three = Shell_OpenWindow();
  EXPECT_FALSE(three->isEnabled()) << "a window opened meanwhile is disabled too";

  // Releasing the lock enables every frame, including the one opened meanwhile, and leaves no lock
  // held.
  Shell_EnableAll(true, true);
  EXPECT_TRUE(one->isEnabled());
  EXPECT_TRUE(two->isEnabled());
  EXPECT_TRUE(three->isEnabled());
  EXPECT_FALSE(Shell_ModalLockHeld());
  // Removes the guard installed above, so it does not outlive this test.
  Async_SetModalGuard({});
}

// The About box takes the modal lock. A second AboutBox_Show gives the same box, and the frame
// stays disabled until the box is rejected and its deletion flushed.
TEST_F(FramesTest, TheAboutBoxIsOneAtATimeAndDisablesTheFramesWhileItShows) {
  QPointer<FrameWindow> frame = Shell_OpenWindow();
  QPointer<QDialog> about = AboutBox_Show();
  ASSERT_TRUE(about);
  EXPECT_EQ(AboutBox_Show(), about) << "asking again brings the same box forward";
  EXPECT_FALSE(frame->isEnabled());
  EXPECT_TRUE(about->isEnabled());
  EXPECT_EQ(about->windowTitle(), QStringLiteral("About KESTRAVON"));
  about->reject();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(about.isNull());
  EXPECT_TRUE(frame->isEnabled());
  EXPECT_FALSE(Shell_ModalLockHeld());

  // While another dialog holds the lock, the box does not open.
  ASSERT_TRUE(Shell_EnableAll(false, true));
  // The box refuses to open while another holder has the lock, and gives nullptr.
  EXPECT_EQ(AboutBox_Show(), nullptr);
  Shell_EnableAll(true, true);
}

}  // namespace
}  // namespace kv::shell::test
