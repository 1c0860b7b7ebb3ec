// Focus and keyboard shortcuts of a frame: what the offscreen platform can hide
// (the focus chain, the active window, shortcuts reaching the focused widget).
// The same tests run offscreen and, when xvfb-run is installed, on a real X
// server.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QHBoxLayout>
#include <QLineEdit>

#include "layout/view_select.h"
#include "view_fixture.h"

namespace kv::shell::test {
namespace {

class FocusTest : public ViewTest {
 protected:
  FocusTest() {
    // A stand-in for the URL bar: a strip with one text field.
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    url_field = new QLineEdit(strip);
    row->addWidget(url_field);
    frame->SetUrlBarStrip(strip);
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    view()->setFocus();
  }
  // Sends a key to whatever has the focus, as the keyboard does.
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key, modifiers);
  }

  QLineEdit* url_field = nullptr;
};

TEST_F(FocusTest, TabMovesTheFocusToTheUrlBarAndScrollsNothing) {
  Load(Page("long.html", LongPage(100)));
  ASSERT_EQ(QApplication::focusWidget(), view());
  Press(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), url_field);
  EXPECT_EQ(window->scroll_y, 0);
}

TEST_F(FocusTest, TheFocusedViewTakesTheScrollKeysAndTheCopyShortcut) {
  Document& d = Load(Page("words.html", "<P>one two three"));
  ASSERT_EQ(QApplication::focusWidget(), view());
  Press(Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(View_HasSelection(d));
  QApplication::clipboard()->clear();
  Press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("one two three")));
  Load(Page("long.html", LongPage(100)));
  Press(Qt::Key_PageDown);
  EXPECT_EQ(window->scroll_y, View_PageStep(viewport()->height()));
}

}  // namespace
}  // namespace kv::shell::test

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
