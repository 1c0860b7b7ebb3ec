// The Hotlist and History windows as the user sees them: their lists, and what
// each button does when it is clicked.
#include "shell/navigation_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "access/browser_window.h"
#include "access/load_hooks.h"
#include "core/preferences.h"
#include "core/preferences_file.h"
#include "core/profile_file.h"
#include "navigation/navigation.h"
#include "support/prefs_guard.h"
#include "support/temp_dir.h"

namespace kv::shell {
namespace {

// Every load the windows start is seen here and goes no further.
class SeenLoads final : public LoadHooks {
 public:
  // Each URL a window tries to load is recorded in order, and true is returned, so the tests can
  // check urls instead of a real load.
  bool ShowExistingViewer(std::string_view url) override {
    urls.emplace_back(url);
    return true;
  }
  std::vector<std::string> urls;
};

// The list's row texts, read top to bottom.
QStringList Rows(const NavigationWindow& window) {
  QStringList rows;
  for (int r = 0; r < window.list()->count(); ++r)
    rows << window.list()->item(r)->text();
  return rows;
}

// A hidden or disabled button would ignore the click without any error, so both states are
// asserted first. A failed ASSERT returns only from this helper; the calling test goes on.
void Click(QPushButton* button) {
  ASSERT_TRUE(button->isVisible());
  ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
  QTest::mouseClick(button, Qt::LeftButton);
}

class NavigationWindowTest : public ::testing::Test {
 protected:
  // Hotlist, history and preferences files all live in the private directory. The hooks stand in
  // for the real dialogs. target gives the member target, which stays null until a test creates a
  // window. bring_to_front and warn record what they are given. export_path records the dialog
  // title it is asked for and always answers export.htm.
  NavigationWindowTest() {
    Prefs().use_japanese_dlgmsg = false;
    Preferences_SetFilePath(dir.path() + "/kestravo.ini");
    Load_SetHooks(&loads);
    Hotlist_Load(dir.path() + "/hotlist.htm");
    GlobalHistory_Load(dir.path() + "/globhist.htm");
    NavigationWindowHooks hooks;
    hooks.target = [this] { return target; };
    hooks.bring_to_front = [this](BrowserWindow* w) { raised.push_back(w); };
    hooks.export_path = [this](QWidget*, const QString& title) -> std::optional<std::string> {
      asked.push_back(title);
      return dir.path() + "/export.htm";
    };
    hooks.warn = [this](QWidget*, const QString& text) { warnings << text; };
    NavigationWindow_SetHooks(std::move(hooks));
  }
  // The navigation windows are closed and their deletions flushed before the hooks are cleared.
  // After that, the windows, the load hooks pointing at the member loads, and the navigation
  // records are reset.
  ~NavigationWindowTest() override {
    NavigationWindow_CloseAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    NavigationWindow_SetHooks({});
    Window_DestroyAll();
    Load_SetHooks(nullptr);
    Nav_Reset();
    Preferences_SetFilePath({});
  }

  // Waits until the window is exposed, so that clicks and row rectangles are valid.
  NavigationWindow* OpenShown(NavWindowMode mode) {
    NavigationWindow* window = NavigationWindow_Open(mode);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    return window;
  }

  test::PrefsGuard prefs;
  test::TempDir dir;
  SeenLoads loads;
  BrowserWindow* target = nullptr;
  std::vector<BrowserWindow*> raised;
  std::vector<QString> asked;
  QStringList warnings;
};

TEST_F(NavigationWindowTest, TheHotlistWindowListsNewestFirstAndItsButtonsAct) {
  Hotlist_Add("One", "http://h/1");
  Hotlist_Add("Two", "http://user:secret@h/2");
  Hotlist_Add("Three", "http://h/3");
  NavigationWindow* window = OpenShown(NavWindowMode::kHotlist);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Hotlist"));
  EXPECT_EQ(Rows(*window), (QStringList{"Three", "Two", "One"}));
  EXPECT_EQ(window->statusText(), QStringLiteral("http://h/3"));
  EXPECT_FALSE(window->moveUpButton()->isEnabled());

  // Clicks the centre of row 1 ("Two") to select it.
  QTest::mouseClick(window->list()->viewport(), Qt::LeftButton, {},
                    window->list()->visualItemRect(window->list()->item(1)).center());
  EXPECT_EQ(window->statusText(), QStringLiteral("http://user@h/2"));
  Click(window->moveUpButton());
  EXPECT_EQ(Rows(*window), (QStringList{"Two", "Three", "One"}));
  EXPECT_EQ(window->list()->currentRow(), 0) << "the selection moves with its entry";
  // Trace from {Two, Three, One} with Two selected: one Move Down gives {Three, Two, One}, and a
  // second gives {Three, One, Two}.
  Click(window->moveDownButton());
  Click(window->moveDownButton());
  EXPECT_EQ(Rows(*window), (QStringList{"Three", "One", "Two"}));

  // Deleting the last row moves the selection to the row above and saves the hotlist file, so h/2
  // no longer appears in it.
  Click(window->deleteButton());
  EXPECT_EQ(Rows(*window), (QStringList{"Three", "One"}));
  EXPECT_EQ(window->list()->currentRow(), 1) << "the row above the deleted last row";
  EXPECT_EQ(Hotlist_Count(), 2) << "and the hotlist file was saved";
  EXPECT_EQ(test::ReadFile(dir.path() + "/hotlist.htm").find("h/2"), std::string::npos);

  // Adding while the window is open refreshes the list at once. The selection stays on "One",
  // which is now row 2.
  Hotlist_Add("Four", "http://h/4");
  EXPECT_EQ(Rows(*window), (QStringList{"Four", "Three", "One"})) << "refreshed by the add";

  Click(window->goToButton());
  EXPECT_EQ(warnings, QStringList{"If Window is icon, Please Active."});
  target = Window_Create();
  Click(window->goToButton());
  EXPECT_EQ(raised, std::vector<BrowserWindow*>{target});
  EXPECT_EQ(loads.urls, std::vector<std::string>{"http://h/1"});

  // Export asks for a path under the title "Export Hotlist", writes a copy of the hotlist file
  // there, and then loads that file's URL.
  Click(window->exportButton());
  EXPECT_EQ(asked, std::vector<QString>{"Export Hotlist"});
  EXPECT_EQ(loads.urls.back(), "file://" + dir.path() + "/export.htm");
  EXPECT_EQ(test::ReadFile(dir.path() + "/export.htm"),
            test::ReadFile(dir.path() + "/hotlist.htm"));

  // Opening the Hotlist again gives the existing window rather than a second one.
  EXPECT_EQ(NavigationWindow_Open(NavWindowMode::kHotlist), window) << "one Hotlist window";
}

// The edit dialog opens on the top entry, Mine, and disables the list while it is open. Entering
// Old's URL shows a message, keeps the dialog open and leaves Mine's URL unchanged.
TEST_F(NavigationWindowTest, EditingToAnotherEntrysUrlSaysSoAndKeepsTheDialogOpen) {
  Hotlist_Add("Old", "http://h/old");
  Hotlist_Add("Mine", "http://h/mine");
  NavigationWindow* window = OpenShown(NavWindowMode::kHotlist);
  Click(window->editButton());
  QPointer<HotlistEditDialog> edit = window->editDialog();
  ASSERT_TRUE(edit);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
  EXPECT_EQ(edit->windowTitle(), QStringLiteral("Edit Hotlist Entry"));
  EXPECT_EQ(edit->urlField()->text(), QStringLiteral("http://h/mine"));
  EXPECT_FALSE(window->list()->isEnabled()) << "the Hotlist window waits for the dialog";

  // Selecting everything first makes the typed keys replace the field's text instead of adding to
  // it.
  edit->urlField()->selectAll();
  QTest::keyClicks(edit->urlField(), "http://h/old");
  QTest::keyClick(edit->urlField(), Qt::Key_Return);
  EXPECT_TRUE(edit && edit->isVisible());
  EXPECT_EQ(edit->message(), QStringLiteral("There is already a hotlist item with this URL."));
  EXPECT_EQ(Hotlist_Get(1)->url, "http://h/mine");

  // QLineEdit::setText clears the modified flag, so each field is marked modified again by hand,
  // as typing would do.
  const QString long_url = QStringLiteral("http://h/") + QString(40000, QLatin1Char('x'));
  edit->urlField()->setText(long_url);
  edit->urlField()->setModified(true);
  edit->titleField()->setText(QStringLiteral("Renamed"));
  edit->titleField()->setModified(true);
  // This time Return accepts. The dialog is deleted, the list is enabled again, the renamed entry
  // stays on top, and all 40000 characters of the URL are stored.
  QTest::keyClick(edit->urlField(), Qt::Key_Return);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(edit.isNull());
  EXPECT_TRUE(window->list()->isEnabled());
  EXPECT_EQ(Rows(*window), (QStringList{"Renamed", "Old"}));
  EXPECT_EQ(Hotlist_Get(1)->url, long_url.toStdString()) << "no field cuts a long URL";
}

// Visits are recorded at times 100 and 200. A visit recorded while the window is open appears at
// once, above the older one. The History mode hides the Edit and Move buttons.
TEST_F(NavigationWindowTest, TheHistoryWindowShowsVisitsAsTheyHappenAndRemembersItsPlace) {
  GlobalHistory_Record("http://h/a", "Visit A", 100);
  NavigationWindow* window = OpenShown(NavWindowMode::kHistory);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("History"));
  EXPECT_FALSE(window->editButton()->isVisible());
  EXPECT_FALSE(window->moveUpButton()->isVisible());
  GlobalHistory_Record("http://h/b", "Visit B", 200);
  EXPECT_EQ(Rows(*window), (QStringList{"Visit B", "Visit A"}));

  target = Window_Create();
  QTest::keyClick(window->list(), Qt::Key_Down);
  QTest::keyClick(window->list(), Qt::Key_Return);
  EXPECT_EQ(loads.urls, std::vector<std::string>{"http://h/a"}) << "Enter goes to the entry";

  Click(window->exportButton());
  EXPECT_EQ(asked, std::vector<QString>{"Export History"});
  // Two deletes empty the list, after which Delete, Go To and Export are all disabled.
  Click(window->deleteButton());
  Click(window->deleteButton());
  EXPECT_EQ(window->list()->count(), 0);
  EXPECT_FALSE(window->deleteButton()->isEnabled() || window->goToButton()->isEnabled() ||
               window->exportButton()->isEnabled());

  // Closing the window deletes it, takes it out of NavigationWindow_Find, and saves its position
  // as 123, 45.
  window->move(123, 45);
  QPointer<NavigationWindow> closing = window;
  Click(window->closeButton());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closing.isNull());
  EXPECT_EQ(NavigationWindow_Find(NavWindowMode::kHistory), nullptr);
  std::optional<NavWindowPosition> place = NavWindow_SavedPosition(NavWindowMode::kHistory);
  ASSERT_TRUE(place);
  EXPECT_EQ(place->x, 123);
  EXPECT_EQ(place->y, 45);
}

// With Japanese dialog text, each button's mnemonic is written as "(&D)"-style after the label, so
// Qt underlines it.
TEST_F(NavigationWindowTest, JapaneseDialogsMarkTheirMnemonicsForQt) {
  Prefs().use_japanese_dlgmsg = true;
  NavigationWindow* window = OpenShown(NavWindowMode::kHotlist);
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("ホットリスト"));
  EXPECT_EQ(window->deleteButton()->text(), QString::fromUtf8("削除(&D)"));
  EXPECT_EQ(window->goToButton()->text(), QString::fromUtf8("ジャンプ(&G)"));
}

}  // namespace
}  // namespace kv::shell
