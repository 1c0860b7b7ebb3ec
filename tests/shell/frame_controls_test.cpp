// The frame's controls with a real window loading local pages: the menus built
// from the command table in English and Japanese, the help text of a highlighted
// item, menu items and shortcuts running commands, the enabled states following
// the window, and the custom URL menu.
#include "shell/frame_controls.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include "access/browser_window.h"
#include "core/preferences.h"
#include "core/status.h"
#include "navigation/hotlist.h"
#include "shell/busy_animation.h"
#include "shell/frame_window.h"
#include "shell/status_bar.h"
#include "shell/url_bar.h"
#include "shell_engine.h"

namespace kv::shell {
namespace {

// Menu bar titles in order, with their & mnemonic markers kept.
QStringList MenuTitles(QMainWindow& frame) {
  QStringList titles;
  for (QAction* action : frame.menuBar()->actions())
    titles << action->text();
  return titles;
}

// Items of the popup at index `popup`, with separators given as "-" so a list can be compared in
// one check.
QStringList ItemTexts(QMainWindow& frame, int popup) {
  QStringList texts;
  QMenu* menu = frame.menuBar()->actions().at(popup)->menu();
  for (QAction* action : menu->actions())
    texts << (action->isSeparator() ? "-" : action->text());
  return texts;
}

class FrameControlsTest : public test::ShellEngineTest {
 protected:
  // A frame shown and active, so that its shortcuts reach it.
  void Activate(FrameWindow& frame) {
    // Shows the frame and waits until it is exposed and active. Without this, key clicks sent to
    // the frame would not reach its shortcuts.
    frame.resize(700, 300);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Without a window manager (Xvfb) the window asks for the focus itself.
    frame.activateWindow();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  }
};

// The Japanese frame is built after the preference changes. Its menu titles, item texts, tool tips
// and menu fonts all follow that preference.
TEST_F(FrameControlsTest, MenusInEnglishAndJapanese) {
  {
    FrameWindow frame;
    EXPECT_EQ(MenuTitles(frame), (QStringList{"&File", "&Edit", "&Navigate", "&Window", "&Help"}));
    EXPECT_EQ(ItemTexts(frame, 0),
              (QStringList{"&New Window\tCtrl+N", "Open &URL...\tCtrl+U", "&Open Local...\tCtrl+O",
                           "&Close\tAlt+F4", "&Save As...\tCtrl+S", "-", "&Print...\tCtrl+P",
                           "Pa&ge Setup...", "P&rint Setup...", "-", "E&xit"}));
    EXPECT_EQ(frame.controls()->button(CommandId::kStop)->toolTip(), "Stop");
  }
  Prefs().use_japanese_menu = true;
  FrameWindow frame;
  EXPECT_EQ(MenuTitles(frame), (QStringList{"ファイル(&F)", "編集(&E)", "ナビゲート(&N)",
                                            "ウィンドウ(&W)", "ヘルプ(&H)"}));
  EXPECT_EQ(ItemTexts(frame, 0).at(0), "新しいウィンドウを開く(&N)\tCtrl+N");
  // The Japanese Close item is expected to show "Grph+F4" where the English one shows "Alt+F4".
  EXPECT_EQ(ItemTexts(frame, 0).at(3), "閉じる(&C)\tGrph+F4");
  EXPECT_EQ(frame.controls()->button(CommandId::kStop)->toolTip(), "中止");
  EXPECT_EQ(frame.menuBar()->font().family(), "IPAMincho") << "the mapped Japanese face";
  EXPECT_EQ(frame.menuBar()->actions().at(0)->menu()->font().family(), "IPAMincho");
}

TEST_F(FrameControlsTest, AHighlightedItemShowsItsHelp) {
  BrowserWindow* window = Window_Create();
  FrameWindow frame(window);
  // hover() on the action puts its help text into the status bar. Hiding the File menu clears it
  // again.
  frame.controls()->action(CommandId::kOpenUrl)->hover();
  EXPECT_EQ(frame.statusText(), "Open a Uniform Resource Locator (URL) on the network");
  QMenu* file = frame.menuBar()->actions().at(0)->menu();
  emit file->aboutToHide();
  EXPECT_EQ(frame.statusText(), "");

  // The frame is not rebuilt here, yet the next help text comes out in Japanese, so the language
  // is read at hover time.
  Prefs().use_japanese_menu = true;
  frame.controls()->action(CommandId::kBack)->hover();
  EXPECT_EQ(frame.statusText(), "一つ前のページへ戻ります.");
}

TEST_F(FrameControlsTest, EnablingFollowsTheWindow) {
  BrowserWindow* window = Window_Create();
  FrameWindow frame(window);
  FrameControls& controls = *frame.controls();
  QAction* back = controls.action(CommandId::kBack);
  QAction* open_url = controls.action(CommandId::kOpenUrl);
  QAction* save_as = controls.action(CommandId::kSaveAs);
  QToolButton* stop = controls.button(CommandId::kStop);
  // The new window starts with no history and nothing running, so Back and Stop begin disabled.
  EXPECT_FALSE(back->isEnabled()) << "no history";
  EXPECT_TRUE(open_url->isEnabled());
  EXPECT_FALSE(save_as->isEnabled()) << "the frame has no Save As yet";
  EXPECT_FALSE(stop->isEnabled());

  Visit(window, Page("a.htm", "<p>a"));
  Visit(window, Page("b.htm", "<p>b"));
  EXPECT_TRUE(back->isEnabled());
  EXPECT_TRUE(controls.button(CommandId::kBack)->isEnabled());
  EXPECT_FALSE(controls.button(CommandId::kForward)->isEnabled());

  BusyAnimation* animation = controls.urlBar()->animation();
  // While this status is pushed, Open URL and Back turn off and Stop turns on at once, and the URL
  // bar's animation runs.
  Status_Push(window, 3, "blocking");
  EXPECT_FALSE(open_url->isEnabled()) << "a blocking operation disables it at once";
  EXPECT_FALSE(back->isEnabled());
  EXPECT_TRUE(stop->isEnabled());
  EXPECT_TRUE(animation->running());
  // A message box stops the animation and gives it back as it was.
  EXPECT_TRUE(frame.StopAnimation());
  EXPECT_FALSE(animation->running());
  frame.RestoreAnimation(true);
  EXPECT_TRUE(animation->running());
  Status_Pop(window);
  EXPECT_TRUE(open_url->isEnabled());
  EXPECT_FALSE(stop->isEnabled());
  EXPECT_FALSE(animation->running());
  EXPECT_FALSE(frame.StopAnimation());
  frame.RestoreAnimation(false);
  EXPECT_FALSE(animation->running());
}

TEST_F(FrameControlsTest, ItemsButtonsAndShortcutsRunCommands) {
  BrowserWindow* window = Window_Create();
  FrameWindow frame(window);
  Activate(frame);
  const std::string a = Page("a.htm", "<title>A</title><p>a");
  const std::string b = Page("b.htm", "<title>B</title><p>b");
  Visit(window, a);
  Visit(window, b);
  EXPECT_EQ(frame.controls()->urlBar()->field()->text().toStdString(), b);

  // The key goes to the active frame. RunUntil waits for the load to finish before the URL field
  // is checked.
  QTest::keyClick(&frame, Qt::Key_B, Qt::ControlModifier);
  ASSERT_TRUE(RunUntil([&] { return Shown(window) == a && Idle(window); })) << "Ctrl+B goes back";
  EXPECT_EQ(frame.controls()->urlBar()->field()->text().toStdString(), a);
  frame.controls()->button(CommandId::kForward)->click();
  ASSERT_TRUE(RunUntil([&] { return Shown(window) == b && Idle(window); })) << "the Forward button";
  // The hotlist entry takes its title from page B's <title>.
  frame.controls()->action(CommandId::kAddToHotlist)->trigger();
  ASSERT_EQ(Hotlist_Count(), 1);
  EXPECT_EQ(Hotlist_Get(0)->title, "B");

  // In the URL field the browser's shortcuts still work; the editing keys edit.
  UrlField* field = frame.controls()->urlBar()->field();
  field->setFocus();
  ASSERT_TRUE(RunUntil([&] { return field->hasFocus(); }));
  field->selectAll();
  // With the URL field focused, Ctrl+C copies the field's selection, which is page B's URL.
  QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), b) << "Ctrl+C copies the field";
  EXPECT_TRUE(frame.controls()->action(CommandId::kPaste)->isEnabled()) << "text to paste";
  field->deselect();
  // RunUntil waits for the Copy action to turn off after deselect. Its result is not checked here,
  // because the next line checks the same state.
  RunUntil([&] { return !frame.controls()->action(CommandId::kCopy)->isEnabled(); });
  EXPECT_FALSE(frame.controls()->action(CommandId::kCopy)->isEnabled()) << "nothing selected";
  field->selectAll();
  // Ctrl+B still goes back from the field, even with its text selected.
  QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier);
  ASSERT_TRUE(RunUntil([&] { return Shown(window) == a; })) << "Ctrl+B from the field";
}

// The custom menu is placed between Navigate and Window and titled with the preference's name. A
// "-" entry becomes a separator, and hovering an item shows its URL.
TEST_F(FrameControlsTest, TheCustomUrlMenu) {
  const std::string a = Page("a.htm", "<p>a");
  Prefs().custom_url_menu_enabled = true;
  Prefs().custom_url_menu_name = "Places";
  Prefs().custom_url_menu = {{"Page A", a}, {"-", ""}, {"Elsewhere", "file:///nowhere.htm"}};
  BrowserWindow* window = Window_Create();
  FrameWindow frame(window);
  EXPECT_EQ(MenuTitles(frame),
            (QStringList{"&File", "&Edit", "&Navigate", "Places", "&Window", "&Help"}));
  EXPECT_EQ(ItemTexts(frame, 3), (QStringList{"Page A", "-", "Elsewhere"}));
  QMenu* places = frame.controls()->customUrlMenu();
  places->actions().at(2)->hover();
  EXPECT_EQ(frame.statusText(), "file:///nowhere.htm");
  places->actions().at(0)->trigger();
  EXPECT_TRUE(RunUntil([&] { return Shown(window) == a; }));
  // Triggering the first item loads page A as the window's only history entry.
  EXPECT_EQ(window->history.size(), 1u);
}

}  // namespace
}  // namespace kv::shell
