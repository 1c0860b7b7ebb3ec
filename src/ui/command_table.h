// The browser's commands: every menu item, toolbar button and shortcut is a
// command id, and this table gives each its menu text, status-bar help text and
// tooltip in English and Japanese, and its shortcut keys. The menu bar's popups
// and the toolbar's buttons are tables of ids too, so the shell builds its menus
// and buttons from here and nothing is written twice.
//
// Texts are UTF-8 here (the shell shows them directly); Command_HelpText gives
// the help text in engine bytes for the status stack. Japanese menu texts carry
// their mnemonic as "(", 0x1E, the Latin letter, 0x1F, a katakana letter, ")".
#pragma once

#include <array>
#include <span>
#include <string>

namespace kv {

enum class CommandId : int {
  kNewWindow = 1,
  kOpenUrl = 2,
  kOpenLocal = 3,
  kViewSource = 4,
  kSaveAs = 5,
  kClose = 6,
  kPrint = 8,
  kPageSetup = 9,
  kPrintSetup = 10,
  kExit = 11,
  kCut = 12,
  kCopy = 13,
  kPaste = 14,
  kFind = 16,
  kPreferences = 17,
  kBack = 18,
  kForward = 19,
  kHistory = 20,
  kAddToHotlist = 21,
  kHotlist = 22,
  kTile = 23,
  kCascade = 24,
  kHelp = 26,
  kAbout = 27,
  kReload = 28,
  kLoadImages = 29,
  kFindAgain = 30,
  kHome = 31,
  kHelpers = 32,
  kSelectAll = 40,
  kStop = 41,
  kNextWindow = 42,
};

// The ids of the table are 1 to kCommandLast.
inline constexpr int kCommandLast = 42;
// The custom URL menu: item i (0-based) has id kCustomUrlFirst + i.
inline constexpr int kCustomUrlFirst = 32544;
inline constexpr int kCustomUrlMax = 32;
// Window-list items and the Select Window item, whose help texts are known here.
inline constexpr int kWindowListFirst = 113;
inline constexpr int kWindowListLast = 121;
inline constexpr int kSelectWindow = 122;

struct CommandInfo {
  CommandId id;
  const char* menu_en;  // null: not a menu item (the Stop button, Ctrl+Tab)
  const char* menu_ja;
  const char* help_en;
  const char* help_ja;
  const char* tip_en;
  const char* tip_ja;
  // Shortcuts in the portable form "Ctrl+N", "Shift+Insert"; null when unused.
  std::array<const char*, 2> keys;
};

// The entry of an id, or null for an id without a command (7, 15, 25, 33 to 39,
// and everything outside 1 to 42).
const CommandInfo* Command_Find(int id);
std::span<const CommandInfo> Command_All();

// One popup of the menu bar: its title and its items in order, 0 a separator.
struct MenuPopup {
  const char* title_en;
  const char* title_ja;
  std::span<const int> items;
};
std::span<const MenuPopup> Command_MenuBar();
// The custom URL menu goes in front of this popup of the menu bar (the Window menu).
inline constexpr int kCustomUrlMenuPosition = 3;

// One button of the toolbar: its command, the name of its face picture
// (buttons/<face>.png of the program directory), and whether a gap follows it.
struct ToolbarButton {
  CommandId id;
  const char* face;
  bool gap_after;
};
std::span<const ToolbarButton> Command_Toolbar();

// The status-bar help of a highlighted menu item in engine bytes (Japanese in
// Shift-JIS): the table's text for 1 to 42, the window-list texts for 113 to 122,
// empty for anything else.
std::string Command_HelpText(int id, bool japanese);

}  // namespace kv
