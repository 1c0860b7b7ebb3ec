// The enabling rules of every command: rows of window states, each with the
// commands it enables, so a change of one rule shows as the rows it changes.
#include "ui/command_state.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ui/command_table.h"

namespace kv {
namespace {

// Every command carried by the frame, as the program's frame does.
std::uint64_t AllCarried() {
  // Sets bit n of the mask for each command id n, so ids 1 and 3 alone would give 0b1010, which is
  // 10; every id must be below 64 for the shift to be defined.
  std::uint64_t bits = 0;
  for (const CommandInfo& info : Command_All())
    bits |= std::uint64_t{1} << int(info.id);
  return bits;
}

// Walks ids from 1 to kCommandLast in ascending order and joins the enabled ones with single
// spaces, so enabled ids 1, 2 and 6 give "1 2 6" and none give an empty string; the expected
// strings in the rows must keep this ascending form.
std::string EnabledIds(const CommandState& state) {
  std::string ids;
  for (int id = 1; id <= kCommandLast; ++id)
    if (Command_Enabled(id, state)) ids += (ids.empty() ? "" : " ") + std::to_string(id);
  return ids;
}

// The name is printed only when the row fails; enabled is the expected EnabledIds string for the
// state.
struct Row {
  const char* name;
  CommandState state;
  const char* enabled;
};

// Each flag drives two fields: a level above 0 also sets status_busy, document sets both
// has_document and has_source, and history sets both back and forward. The frame carries all
// commands, and focus keeps its default.
CommandState With(int level, bool document, bool selection, bool history) {
  CommandState s;
  s.level = level;
  s.status_busy = level > 0;
  s.has_document = document;
  s.has_source = document;
  s.has_selection = selection;
  s.can_go_back = history;
  s.can_go_forward = history;
  s.frame_commands = AllCarried();
  return s;
}

TEST(CommandStateTest, EachStateEnablesItsCommands) {
  CommandState edit = With(0, true, false, false);
  edit.focus = CommandFocus::kEditField;
  edit.edit_has_selection = true;
  edit.clipboard_has_text = true;
  // The busy and empty variants copy the edit-field state and change only the fields named, so
  // each row differs from edit by those fields alone.
  CommandState edit_busy = edit;
  edit_busy.level = 2;
  edit_busy.status_busy = true;
  CommandState edit_empty = edit;
  edit_empty.edit_has_selection = false;
  edit_empty.clipboard_has_text = false;
  CommandState toolbar = With(2, false, false, false);
  toolbar.focus = CommandFocus::kToolbar;
  CommandState images_and_find = With(1, true, false, false);
  images_and_find.missing_images = true;
  images_and_find.has_find_text = true;
  CommandState no_source = With(0, true, false, false);
  no_source.has_source = false;
  // Every other flag is on but no frame command is carried; the row expects only 18, 19, 21, 28
  // and 31 to stay enabled in that case.
  CommandState frame_carries_nothing = With(0, true, true, true);
  frame_carries_nothing.frame_commands = 0;

  const Row rows[] = {
      {"empty idle window", With(0, false, false, false),
       "1 2 3 6 9 10 11 17 20 22 23 24 26 27 32 42"},
      {"empty window with a history", With(0, false, false, true),
       "1 2 3 6 9 10 11 17 18 19 20 22 23 24 26 27 32 42"},
      {"document, idle", With(0, true, false, false),
       "1 2 3 4 5 6 8 9 10 11 16 17 20 21 22 23 24 26 27 28 31 32 40 42"},
      {"document, selection and history, idle", With(0, true, true, true),
       "1 2 3 4 5 6 8 9 10 11 13 16 17 18 19 20 21 22 23 24 26 27 28 31 32 40 42"},
      {"document, selection and history, level 1", With(1, true, true, true),
       "1 2 3 4 5 6 8 9 10 11 13 16 17 18 19 20 21 22 23 24 26 27 28 31 32 40 41 42"},
      {"document, selection and history, level 2", With(2, true, true, true),
       "1 6 9 11 17 18 19 20 21 22 23 24 27 28 31 32 41 42"},
      {"document, selection and history, level 3", With(3, true, true, true), "23 24 32 41 42"},
      {"empty window, level 3", With(3, false, false, false), "23 24 32 41 42"},
      {"missing images and a find string, level 1", images_and_find,
       "1 2 3 4 5 6 8 9 10 11 16 17 20 21 22 23 24 26 27 28 29 30 31 32 40 41 42"},
      {"document without its source", no_source,
       "1 2 3 5 6 8 9 10 11 16 17 20 21 22 23 24 26 27 28 31 32 40 42"},
      {"edit field with a selection, clipboard text", edit,
       "1 2 3 4 5 6 8 9 10 11 12 13 14 16 17 20 21 22 23 24 26 27 28 31 32 40 42"},
      {"edit field, nothing selected, empty clipboard", edit_empty,
       "1 2 3 4 5 6 8 9 10 11 16 17 20 21 22 23 24 26 27 28 31 32 40 42"},
      {"edit field above level 1", edit_busy, "1 6 9 11 17 20 21 22 23 24 27 28 31 32 41 42"},
      {"toolbar focus at level 2", toolbar, "1 6 9 11 12 13 14 17 20 22 23 24 27 32 41 42"},
      {"a frame that carries nothing", frame_carries_nothing, "18 19 21 28 31"},
  };
  // All rows are checked even after a failure, and the row's name tells which state broke.
  for (const Row& row : rows)
    EXPECT_EQ(EnabledIds(row.state), row.enabled) << row.name;
}

TEST(CommandStateTest, IdsWithoutACommandAreNeverEnabled) {
  const CommandState state = With(0, true, true, true);
  // These ids, including 0, -1 and gaps between table ids, must stay disabled even in a state
  // where a document, a selection and a history are all present.
  for (int id : {0, 7, 15, 25, 33, 39, 43, 113, 122, -1})
    EXPECT_FALSE(Command_Enabled(id, state)) << "id " << id;
  // The custom URL ids start at kCustomUrlFirst, and kCustomUrlFirst + kCustomUrlMax is already
  // outside the enabled range.
  EXPECT_TRUE(Command_Enabled(kCustomUrlFirst, state));
  EXPECT_FALSE(Command_Enabled(kCustomUrlFirst + kCustomUrlMax, state));
}

TEST(CommandTableTest, MenusNameOnlyCommandsWithMenuTexts) {
  std::set<int> in_menus;
  for (const MenuPopup& popup : Command_MenuBar()) {
    // Entries with id 0 are skipped. Every other entry must resolve to a command with texts in
    // both languages, and a failed insert means the same id appears in two places.
    for (int id : popup.items) {
      if (id == 0) continue;
      const CommandInfo* info = Command_Find(id);
      ASSERT_NE(info, nullptr) << popup.title_en << " names " << id;
      EXPECT_NE(info->menu_en, nullptr) << id;
      EXPECT_NE(info->menu_ja, nullptr) << id;
      EXPECT_TRUE(in_menus.insert(id).second) << id << " twice";
    }
  }
  // Every command with a menu text is in a menu; Stop and Ctrl+Tab are not.
  for (const CommandInfo& info : Command_All())
    EXPECT_EQ(in_menus.count(int(info.id)) == 1, info.menu_en != nullptr) << int(info.id);
  // The toolbar holds exactly 13 entries.
  EXPECT_EQ(Command_Toolbar().size(), 13u);
}

TEST(CommandTableTest, HelpTextsInBothLanguages) {
  // An id without help text gives an empty string in either language, as 7 and 500 show.
  EXPECT_EQ(Command_HelpText(2, false), "Open a Uniform Resource Locator (URL) on the network");
  EXPECT_EQ(Command_HelpText(115, false), "Activate this window");
  EXPECT_EQ(Command_HelpText(122, false), "Activate the select window dialog");
  EXPECT_EQ(Command_HelpText(7, false), "");
  EXPECT_EQ(Command_HelpText(500, true), "");
  // Japanese help is engine bytes: Shift-JIS, "一つ前..." starts 0x88 0xEA.
  const std::string back = Command_HelpText(18, true);
  // Checks the size before indexing, so a short or empty text fails here instead of reading past
  // the end.
  ASSERT_GE(back.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(back[0]), 0x88);
  EXPECT_EQ(static_cast<unsigned char>(back[1]), 0xEA);
}

TEST(CommandTableTest, JapaneseMnemonicsKeepTheirLetter) {
  // The letter after 0x1E must survive as a letter, even A to F.
  const std::string save = Command_Find(5)->menu_ja;
  // The literal is split because a hex escape takes every hex digit that follows it, so writing it
  // unbroken would swallow the A into the escape.
  EXPECT_NE(save.find("(\x1e"
                      "A\x1f"),
            std::string::npos)
      << save;
}

}  // namespace
}  // namespace kv
