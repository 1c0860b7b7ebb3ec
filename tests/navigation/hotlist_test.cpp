// The hotlist and what the Hotlist and History windows list and do.
#include <gtest/gtest.h>

#include "access/browser_window.h"
#include "nav_fixture.h"

namespace kv {
namespace {

using test::kNavTestNow;

class HotlistTest : public test::NavTest {
 protected:
  // Loads the hotlist from the test's own directory before each test, so every later change is
  // saved to that path.
  HotlistTest() { LoadHotlist(Path("hotlist.htm")); }

  static std::string Titles() {
    std::string out;
    for (int i = 0; i < Hotlist_Count(); ++i)
      out += Hotlist_Get(i)->title + ";";
    return out;
  }
  // Lists the rows as the window shows them, with a star after the selected row.
  static std::string Rows(const NavWindowModel& model) {
    std::string out;
    for (int r = 0; r < model.RowCount(); ++r)
      out += model.RowText(r) + (r == model.Selection() ? "*;" : ";");
    return out;
  }
};

TEST_F(HotlistTest, AddKeepsOneEntryPerUrlAndEveryChangeIsSaved) {
  EXPECT_EQ(Hotlist_Add("A", "http://h/a"), HotlistResult::kDone);
  // A title of only whitespace is replaced by the URL, as the second title in the list shows.
  EXPECT_EQ(Hotlist_Add(" \t\r\n", "http://h/blank"), HotlistResult::kDone);
  EXPECT_EQ(Hotlist_Add("Again", "http://h/a"), HotlistResult::kDuplicate);
  EXPECT_EQ(Hotlist_Add("x", ""), HotlistResult::kNoUrl);
  EXPECT_EQ(Titles(), "A;http://h/blank;");
  // The password is dropped from the stored URL and the user name kept, so the same place with
  // another password counts as a duplicate.
  EXPECT_EQ(Hotlist_Add("pw", "http://me:secret@h/p"), HotlistResult::kDone);
  EXPECT_EQ(Hotlist_Add("pw", "http://me:other@h/p"), HotlistResult::kDuplicate)
      << "the same place without its password";
  EXPECT_EQ(Hotlist_Get(2)->url, "http://me@h/p");
  EXPECT_EQ(Hotlist_Delete(2), HotlistResult::kDone);
  // The file already holds the blank entry, so each change is written out at once.
  EXPECT_NE(test::ReadFile(Path("hotlist.htm")).find("http://h/blank"), std::string::npos);

  const std::string long_url = "http://h/" + std::string(5000, 'L');
  // An edit to another entry's URL is refused and leaves both the title and the URL as they were.
  EXPECT_EQ(Hotlist_Edit(1, "Blank", "http://h/a"), HotlistResult::kDuplicate);
  EXPECT_EQ(Titles(), "A;http://h/blank;") << "a refused edit changes nothing";
  EXPECT_EQ(Hotlist_Edit(1, "Long", long_url), HotlistResult::kDone);
  EXPECT_EQ(Hotlist_Edit(0, "Renamed", "http://h/a"), HotlistResult::kDone)
      << "keeping its own URL is no duplicate";
  EXPECT_EQ(Hotlist_Get(1)->url, long_url) << "no length limit cuts a URL";
  EXPECT_EQ(Hotlist_Find(long_url), 1);

  Hotlist_Add("C", "http://h/c");
  // Moves the entry at index 2 to index 0, shifting the others down by one.
  EXPECT_EQ(Hotlist_Move(2, 0), HotlistResult::kDone);
  EXPECT_EQ(Titles(), "C;Renamed;Long;");
  EXPECT_EQ(Hotlist_Delete(1), HotlistResult::kDone);
  EXPECT_EQ(Hotlist_Delete(5), HotlistResult::kNoEntry);

  // Drops the in-memory list so the reload shows only what the file holds.
  Nav_Reset();
  LoadHotlist(Path("hotlist.htm"));
  EXPECT_EQ(Titles(), "C;Long;") << "what was saved after the last change";
}

TEST_F(HotlistTest, TheHotlistWindowListsNewestFirstAndItsButtonsFollowTheSelection) {
  for (const char* name : {"one", "two", "three", "four", "five"})
    Hotlist_Add(name, std::string("http://h/") + name);
  NavWindowModel model(NavWindowMode::kHotlist);
  // Rows run in the reverse of the stored order, newest addition on top, and the top row starts
  // selected.
  EXPECT_EQ(Rows(model), "five*;four;three;two;one;");
  EXPECT_EQ(model.StatusText(), "http://h/five");

  // Row 4 is the bottom row, so it can move up but not down.
  model.Select(4);
  NavButtons b = model.Buttons();
  EXPECT_TRUE(b.go_to && b.delete_entry && b.edit && b.export_list && b.move_up);
  EXPECT_FALSE(b.move_down);
  model.DeleteSelected();
  EXPECT_EQ(Rows(model), "five;four;three;two*;") << "deleting the last row selects the new last";

  // Moving up one row on screen moves the entry one place later in stored order, as Titles shows.
  model.MoveSelected(-1);
  EXPECT_EQ(Rows(model), "five;four;two*;three;");
  EXPECT_EQ(Titles(), "three;two;four;five;");
  EXPECT_EQ(model.EditSelected("Two", "http://h/five"), HotlistResult::kDuplicate);
  EXPECT_EQ(model.EditSelected("Two", "http://h/2"), HotlistResult::kDone);
  EXPECT_EQ(Rows(model), "five;four;Two*;three;");
  EXPECT_EQ(model.SelectedEntry()->url, "http://h/2");

  for (int i = 0; i < 4; ++i)
    model.DeleteSelected();
  EXPECT_EQ(model.RowCount(), 0);
  b = model.Buttons();
  EXPECT_FALSE(b.go_to || b.delete_entry || b.edit || b.export_list || b.move_up || b.move_down);
  EXPECT_EQ(model.StatusText(), "");
}

TEST_F(HotlistTest, TheHistoryWindowListsNewestVisitFirstAndExportsEverything) {
  GlobalHistory_Record("http://h/old", "Old", 100);
  GlobalHistory_Record("http://u:pw@h/new", "New", kNavTestNow);
  NavWindowModel model(NavWindowMode::kHistory);
  EXPECT_EQ(Rows(model), "New*;Old;");
  NavButtons b = model.Buttons();
  EXPECT_FALSE(b.edit || b.move_up || b.move_down) << "history entries are not edited";
  EXPECT_TRUE(b.go_to && b.delete_entry && b.export_list);

  ASSERT_EQ(model.Export(Path("export.htm")), 0);
  Nav_Reset();
  // The reset and reload replace the table with what the export wrote; the visit at time 100 is
  // far older than any expiry, yet it still reads back.
  LoadHistory(Path("export.htm"));
  EXPECT_EQ(GlobalHistory_Count(), 2) << "an export keeps what expiry would drop";
  // ExportUrl makes a file URL from the path, with the space escaped as %20.
  EXPECT_EQ(NavWindowModel::ExportUrl(Path("a b.htm")), "file://" + dir.path() + "/a%20b.htm");

  // Refill rebuilds the rows from the reloaded table before row 1, the older visit, is deleted
  // from the global history itself.
  model.Refill();
  model.Select(1);
  model.DeleteSelected();
  EXPECT_EQ(Rows(model), "New*;");
  EXPECT_FALSE(GlobalHistory_LastVisit("http://h/old"));
  EXPECT_EQ(model.GoTo(nullptr), -1) << "no window to go to";
}

}  // namespace
}  // namespace kv
