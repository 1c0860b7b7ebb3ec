// The URL field's keys on a frame with a real window: Enter loads what was typed
// (and nothing when nothing was), Escape and focus loss give the typing up,
// Shift+Enter opens a new window with the document as the referring page.
#include "shell/url_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "access/browser_window.h"
#include "shell/document_view.h"
#include "shell/frame_controls.h"
#include "shell/frame_window.h"
#include "shell_engine.h"

namespace kv::shell {
namespace {

class UrlBarTest : public test::ShellEngineTest {
 protected:
  UrlBarTest() {
    a = Page("a.htm", "<p>a");
    b = Page("b.htm", "<p>b");
    window = Window_Create();
    frame = std::make_unique<FrameWindow>(window);
    frame->resize(700, 300);
    frame->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // Without a window manager (Xvfb) the window asks for the focus itself.
    frame->activateWindow();
    QApplication::setActiveWindow(frame.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    Visit(window, a);
    field = frame->controls()->urlBar()->field();
  }
  ~UrlBarTest() override {
    frame.reset();
    FrameControls_SetHooks({});
  }
  // Types into the field as a user would: focus, all selected, new text.
  void Type(const std::string& text) {
    field->setFocus();
    RunUntil([&] { return field->hasFocus(); });
    field->selectAll();
    QTest::keyClicks(field, QString::fromStdString(text));
  }

  std::string a, b;
  BrowserWindow* window = nullptr;
  std::unique_ptr<FrameWindow> frame;
  UrlField* field = nullptr;
};

TEST_F(UrlBarTest, EnterLoadsWhatWasTyped) {
  EXPECT_EQ(field->text().toStdString(), a);
  Type(b + "   ");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_FALSE(field->hasFocus()) << "the focus goes back to the document";
  ASSERT_TRUE(RunUntil([&] { return Shown(window) == b && Idle(window); }));
  EXPECT_EQ(field->text().toStdString(), b) << "trailing spaces gone";
  EXPECT_EQ(window->history.size(), 2u);
  EXPECT_EQ(UrlBar_SharedText().toStdString(), b + "   ") << "the prompt starts with it";

  // Enter without a change loads nothing.
  field->setFocus();
  QTest::keyClick(field, Qt::Key_Return);
  RunUntil([&] { return Idle(window); });
  EXPECT_EQ(window->history.size(), 2u);
}

TEST_F(UrlBarTest, EscapeAndFocusLossGiveTheTypingUp) {
  Type("file:///typed-but-given-up.htm");
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_EQ(field->text().toStdString(), a);
  EXPECT_FALSE(field->isModified());
  EXPECT_FALSE(field->hasFocus());

  Type("file:///typed-and-left.htm");
  frame->view()->setFocus();
  ASSERT_TRUE(RunUntil([&] { return !field->hasFocus(); }));
  EXPECT_EQ(field->text().toStdString(), a);
  EXPECT_EQ(Shown(window), a) << "nothing was loaded";
}

TEST_F(UrlBarTest, ShiftEnterOpensANewWindow) {
  std::vector<std::string> opened;
  FrameControls_SetHooks({[&](const std::string& url, const std::optional<std::string>& ref) {
    opened.push_back(url + " from " + ref.value_or("nowhere"));
  }});
  Type(b);
  QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(opened, std::vector<std::string>{b + " from " + a});
  EXPECT_EQ(Shown(window), a);
}

}  // namespace
}  // namespace kv::shell
