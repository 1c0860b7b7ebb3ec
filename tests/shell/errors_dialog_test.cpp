// The Errors dialog: one modeless log per document window, shown as errors come.
#include "shell/errors_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include "core/error.h"
#include "core/messages.h"
#include "core/preferences.h"

namespace kv::shell {
namespace {

// Gives a distinct, stable address for each n from 0 to 3, so the tests can name windows 1, 2 and
// 3 without creating any. The same n always yields the same pointer because the array is static.
BrowserWindow* FakeWindow(int n) {
  static char windows[4];
  return reinterpret_cast<BrowserWindow*>(&windows[n]);
}

class ErrorsDialogTest : public ::testing::Test {
 protected:
  // Each test starts with no reported errors and English dialog text. The installed lookup makes
  // `frame` the parent for FakeWindow(1) and returns null for every other window.
  ErrorsDialogTest() {
    Error_Reset();
    Prefs().use_japanese_dlgmsg = false;
    frame.resize(300, 200);
    frame.show();
    ErrorsDialog_Install(
        [this](BrowserWindow* w) -> QWidget* { return w == FakeWindow(1) ? &frame : nullptr; });
  }
  // Pending deleteLater calls are flushed here, so a dialog closed in one test is gone before the
  // next test starts. Preferences go back to their defaults.
  ~ErrorsDialogTest() override {
    Error_Reset();
    ErrorLog_SetViewFactory(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Prefs() = Preferences{};
  }

  QWidget frame;
};

TEST_F(ErrorsDialogTest, OpensModelessOnTheFirstErrorAndCollectsTheRest) {
  Error_Report(FakeWindow(1), kMsgNotFound, "a.htm");
  ErrorsDialog* dialog = ErrorsDialog_Of(FakeWindow(1));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  // A modeless dialog must leave no active modal widget.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "nothing waits for the user";
  EXPECT_EQ(dialog->parentWidget(), &frame);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Errors"));
  Error_Report(FakeWindow(1), kMsgNoAddress, "h");
  EXPECT_EQ(ErrorsDialog_Of(FakeWindow(1)), dialog) << "one log per window";
  EXPECT_EQ(dialog->logText(),
            QStringLiteral("'a.htm' could not be found.\n"
                           "The program could not find an address for the system 'h'."));
}

TEST_F(ErrorsDialogTest, EachWindowHasItsOwnLogInTheLanguageOfDialogs) {
  Error_Report(FakeWindow(1), kMsgNotFound, "one");
  Prefs().use_japanese_dlgmsg = true;
  Error_Report(FakeWindow(2), kMsgNotFound, "two");
  ErrorsDialog* second = ErrorsDialog_Of(FakeWindow(2));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, ErrorsDialog_Of(FakeWindow(1)));
  EXPECT_EQ(second->windowTitle(), QString::fromUtf8("エラー"));
  EXPECT_EQ(second->logText(), QString::fromUtf8("'two' が見つかりません."));
}

TEST_F(ErrorsDialogTest, ClosingDiscardsTheLogAndTheNextErrorStartsAFreshOne) {
  Error_Report(FakeWindow(1), kMsgNotFound, "old");
  QPointer<ErrorsDialog> dialog = ErrorsDialog_Of(FakeWindow(1));
  ASSERT_TRUE(dialog);
  // reject() closes the dialog. The flush of deferred deletions is what lets the QPointer become
  // null.
  dialog->reject();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
  EXPECT_FALSE(ErrorLog_IsOpen(FakeWindow(1)));
  Error_Report(FakeWindow(1), kMsgNotFound, "new");
  ASSERT_NE(ErrorsDialog_Of(FakeWindow(1)), nullptr);
  EXPECT_EQ(ErrorsDialog_Of(FakeWindow(1))->logText(), QStringLiteral("'new' could not be found."));
}

TEST_F(ErrorsDialogTest, ALogWhoseFrameWentAwayKeepsCollecting) {
  auto* owner = new QWidget;
  // Replaces the fixture's lookup: every window now gets a heap widget as its parent, and the test
  // deletes that widget on purpose.
  ErrorsDialog_Install([owner](BrowserWindow*) -> QWidget* { return owner; });
  Error_Report(FakeWindow(3), kMsgNotFound, "a");
  delete owner;  // takes the dialog with it
  Error_Report(FakeWindow(3), kMsgNotFound, "b");
  // The stored log ends each message with CR LF, unlike the "\n"-joined logText() in the tests
  // above. Both messages are kept after the dialog was destroyed with its parent.
  EXPECT_EQ(ErrorLog_Text(FakeWindow(3)), "'a' could not be found.\r\n'b' could not be found.\r\n");
}

}  // namespace
}  // namespace kv::shell
