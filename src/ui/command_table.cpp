// The command table; see command_table.h.
#include "ui/command_table.h"

#include <algorithm>
#include <vector>

#include "platform/text_codec.h"

namespace kv {

namespace {

// A Japanese mnemonic: the Latin letter between 0x1E and 0x1F, then its kana.
// Written as separate literals so that a letter A to F is not read as part of the
// hexadecimal escape before it.
#define KV_MNEMONIC(latin, kana) "(\x1e" latin "\x1f" kana ")"

using C = CommandId;

// Each entry is positional: id, English and Japanese menu texts, English and Japanese help
// (help_en, help_ja), English and Japanese short labels, then up to two key strings. The text
// after a tab in a menu text is only shown. The keys are what IsCommandKey parses with
// QKeySequence::fromString, with null meaning none. Stop and Next Window have no menu texts of
// their own. Table order matters only for Command_All; lookup by id goes through ById.
constexpr CommandInfo kCommands[] = {
    {C::kNewWindow,
     "&New Window\tCtrl+N",
     "新しいウィンドウを開く" KV_MNEMONIC("N", "ｱ") "\tCtrl+N",
     "Open a new window",
     "新しいウィンドウを開きます.",
     "New Window",
     "新規",
     {"Ctrl+N", nullptr}},
    {C::kOpenUrl,
     "Open &URL...\tCtrl+U",
     "ＵＲＬを開く" KV_MNEMONIC("U", "ﾕ") "...\tCtrl+U",
     "Open a Uniform Resource Locator (URL) on the network",
     "ネットワーク上のＵＲＬを指定します.",
     "Open URL",
     "URLを開く",
     {"Ctrl+U", nullptr}},
    {C::kOpenLocal,
     "&Open Local...\tCtrl+O",
     "ファイルを開く" KV_MNEMONIC("O", "ﾋ") "...\tCtrl+O",
     "Open a file on your computer",
     "ローカルマシン上のファイルを開きます.",
     "Open File",
     "ﾌｧｲﾙを開く",
     {"Ctrl+O", nullptr}},
    {C::kViewSource,
     "&View Source...",
     "ＨＴＭＬ形式で表示" KV_MNEMONIC("V", "ﾋ") "...",
     "View HTML source for this document",
     "表示中の記事をＨＴＭＬ形式で表示します.",
     "HTML Source",
     "HTML形式で表示",
     {nullptr, nullptr}},
    {C::kSaveAs,
     "&Save As...\tCtrl+S",
     "名前を付けて保存" KV_MNEMONIC("A", "ﾅ") "...\tCtrl+S",
     "Save current file",
     "表示中のファイルを保存します.",
     "Save",
     "保存",
     {"Ctrl+S", nullptr}},
    {C::kClose,
     "&Close\tAlt+F4",
     "閉じる" KV_MNEMONIC("C", "ﾄ") "\tGrph+F4",
     "Close current window",
     "表示中の記事ウィンドウを閉じます.",
     "Close",
     "閉じる",
     {nullptr, nullptr}},
    {C::kPrint,
     "&Print...\tCtrl+P",
     "印刷" KV_MNEMONIC("P", "ｲ") "...\tCtrl+P",
     "Print current window",
     "表示中の記事を印刷します.",
     "Print",
     "印刷",
     {"Ctrl+P", nullptr}},
    {C::kPageSetup,
     "Pa&ge Setup...",
     "ページレイアウトの設定" KV_MNEMONIC("G", "ﾚ") "...",
     "Change format of printed pages",
     "印刷時のページレイアウトを変更します.",
     "Page Setup",
     "ﾍﾟｰｼﾞﾚｲｱｳﾄ",
     {nullptr, nullptr}},
    {C::kPrintSetup,
     "P&rint Setup...",
     "プリンタの設定" KV_MNEMONIC("R", "ﾌ") "...",
     "Change printer or printer options",
     "プリンタを指定したり、プリンタの詳細を変更したりします.",
     "Printer Setup",
     "プリンタ",
     {nullptr, nullptr}},
    {C::kExit,
     "E&xit",
     "KESTRAVONの終了" KV_MNEMONIC("X", "ｼ"),
     "Exit Zephra",
     "Zephraを終了します.",
     "Exit",
     "終了",
     {nullptr, nullptr}},
    {C::kCut,
     "Cu&t\tCtrl+X",
     "切り取り" KV_MNEMONIC("T", "ｷ") "\tCtrl+X",
     "Cut to clipboard",
     "切り取ったものをクリップボードに入れます.",
     "Cut",
     "切り取り",
     {"Ctrl+X", "Shift+Del"}},
    {C::kCopy,
     "&Copy\tCtrl+C",
     "コピー" KV_MNEMONIC("C", "ｺ") "\tCtrl+C",
     "Copy to clipboard",
     "コピーしてクリップボードに入れます.",
     "Copy",
     "コピー",
     {"Ctrl+C", "Ctrl+Ins"}},
    {C::kPaste,
     "&Paste\tCtrl+V",
     "貼り付け" KV_MNEMONIC("P", "ﾊ") "\tCtrl+V",
     "Paste from clipboard",
     "クリップボードから貼り付けます.",
     "Paste",
     "貼り付け",
     {"Ctrl+V", "Shift+Ins"}},
    {C::kFind,
     "&Find...\tCtrl+F",
     "文字列の検索" KV_MNEMONIC("F", "ｹ") "...\tCtrl+F",
     "Find a word or phrase within the current document",
     "表示中の記事の文字列を検索します.",
     "Find",
     "検索",
     {"Ctrl+F", nullptr}},
    {C::kPreferences,
     "P&references...",
     "設定" KV_MNEMONIC("R", "ｾ") "...",
     "Change your Zephra preferences",
     "Zephraのユーザ設定を変更します.",
     "Preferences",
     "ユーザ設定",
     {nullptr, nullptr}},
    {C::kBack,
     "&Back\tCtrl+B",
     "戻る" KV_MNEMONIC("B", "ﾓ") "\tCtrl+B",
     "Go back to previous document",
     "一つ前のページへ戻ります.",
     "Back",
     "一つ戻る",
     {"Ctrl+B", nullptr}},
    {C::kForward,
     "&Forward",
     "進む" KV_MNEMONIC("F", "ｽ"),
     "Go forward to next document",
     "一つ先のページへ進みます.",
     "Forward",
     "一つ進む",
     {nullptr, nullptr}},
    {C::kHistory,
     "H&istory...",
     "ヒストリ" KV_MNEMONIC("I", "ﾋ") "...",
     "Display history list window",
     "ヒストリウィンドウを表示します.",
     "History",
     "ヒストリ",
     {nullptr, nullptr}},
    {C::kAddToHotlist,
     "&Add Current To Hotlist",
     "ホットリストに追加" KV_MNEMONIC("A", "ﾂ"),
     "Add current document to hotlist",
     "表示中の記事をホットリストに追加します.",
     "Add To Hotlist",
     "ﾎｯﾄﾘｽﾄに追加",
     {nullptr, nullptr}},
    {C::kHotlist,
     "&Hotlist...\tCtrl+H",
     "ホットリスト" KV_MNEMONIC("H", "ﾎ") "...\tCtrl+H",
     "Display hotlist window",
     "ホットリストウィンドウを表示します.",
     "Hotlist",
     "ホットリスト",
     {"Ctrl+H", nullptr}},
    {C::kTile,
     "&Tile",
     "並べて表示" KV_MNEMONIC("T", "ﾅ"),
     "Tile open windows",
     "ウィンドウを並べて表示します.",
     "Tile",
     "並べて表示",
     {nullptr, nullptr}},
    {C::kCascade,
     "&Cascade",
     "重ねて表示" KV_MNEMONIC("C", "ｶ"),
     "Cascade open windows",
     "ウィンドウを重ねて表示します.",
     "Cascade",
     "重ねて表示",
     {nullptr, nullptr}},
    {C::kHelp,
     "Zephra &Help Page\tF1",
     "目次" KV_MNEMONIC("H", "ﾓ") "\tF1",
     "Display online help",
     "Zephraの使い方についてオンラインヘルプを表示します.",
     "Help",
     "ヘルプ",
     {"F1", nullptr}},
    {C::kAbout,
     "&About Zephra...",
     "バージョン情報" KV_MNEMONIC("A", "ｼ") "...",
     "Display program and system information",
     "コピーライトとシステム情報を表示します.",
     "About Zephra",
     "ｼｽﾃﾑ情報",
     {nullptr, nullptr}},
    {C::kReload,
     "&Reload\tCtrl+R",
     "再表示" KV_MNEMONIC("R", "ｻ") "\tCtrl+R",
     "Reload current document",
     "表示中の記事を再表示します.",
     "Reload",
     "再表示",
     {"Ctrl+R", nullptr}},
    {C::kLoadImages,
     "&Load Missing Images",
     "インラインイメージを表示" KV_MNEMONIC("L", "ｲ"),
     "Load any unloaded images",
     "未表示のインラインイメージを表示させます.",
     "Load Images",
     "ｲﾝﾗｲﾝｲﾒｰｼﾞを表示",
     {nullptr, nullptr}},
    {C::kFindAgain,
     "Find A&gain\tCtrl+G",
     "次を検索\tCtrl+G",
     "Repeat previous find",
     "再度検索します.",
     "Find Again",
     "再度検索",
     {"Ctrl+G", nullptr}},
    {C::kHome,
     "Ho&me",
     "ホームページ" KV_MNEMONIC("M", "ﾑ"),
     "Go to home page",
     "ホームページに切替えます.",
     "Home",
     "ホームページ",
     {nullptr, nullptr}},
    {C::kHelpers,
     "&Helpers...",
     "ヘルパー" KV_MNEMONIC("H", "ﾍ") "...",
     "Setup file types and helper applications",
     "ファイルタイプとヘルパーアプリケーションの設定をします.",
     "Helper",
     "ヘルパー",
     {nullptr, nullptr}},
    {C::kSelectAll,
     "Select &All\tCtrl+A",
     "すべての範囲を選択" KV_MNEMONIC("A", "ｽ") "\tCtrl+A",
     "Select entire document",
     "このページ全体を選択します.",
     "Select All",
     "全体を選択",
     {"Ctrl+A", nullptr}},
    {C::kStop,
     nullptr,
     nullptr,
     "Interrupt current operation",
     "実行中の処理を中止します.",
     "Stop",
     "中止",
     {nullptr, nullptr}},
    {C::kNextWindow, nullptr, nullptr, "", "", "", "", {"Ctrl+Tab", nullptr}},
};

// Menu items are raw command ids in display order, not CommandId values, so renumbering the enum
// means updating these arrays. A 0 is not a command id, because Command_Find rejects ids below 1.
constexpr int kFileItems[] = {1, 2, 3, 6, 5, 0, 8, 9, 10, 0, 11};
constexpr int kEditItems[] = {12, 13, 14, 40, 0, 16, 30, 0, 4, 0, 17, 32};
constexpr int kNavigateItems[] = {18, 19, 31, 0, 20, 22, 21, 0, 29, 28};
constexpr int kWindowItems[] = {23, 24};
constexpr int kHelpItems[] = {26, 0, 27};

// Each popup pairs its English and Japanese titles with its item ids. The Japanese titles use the
// same 0x1E/0x1F mnemonic form that UiText turns into '&'.
constexpr MenuPopup kMenuBar[] = {
    {"&File", "ファイル" KV_MNEMONIC("F", "ﾌ"), kFileItems},
    {"&Edit", "編集" KV_MNEMONIC("E", "ﾍ"), kEditItems},
    {"&Navigate", "ナビゲート" KV_MNEMONIC("N", "ﾅ"), kNavigateItems},
    {"&Window", "ウィンドウ" KV_MNEMONIC("W", "ｳ"), kWindowItems},
    {"&Help", "ヘルプ" KV_MNEMONIC("H", "?"), kHelpItems},
};

#undef KV_MNEMONIC

// Handed out in this order by Command_Toolbar, each with its command, a name and a flag.
constexpr ToolbarButton kToolbar[] = {
    {C::kHome, "home", false},
    {C::kOpenUrl, "open_url", false},
    {C::kOpenLocal, "open_local", true},
    {C::kReload, "reload", false},
    {C::kLoadImages, "load_images", true},
    {C::kFind, "find", false},
    {C::kFindAgain, "find_again", true},
    {C::kPrint, "print", false},
    {C::kSaveAs, "save", true},
    {C::kHotlist, "hotlist", false},
    {C::kAddToHotlist, "add_to_hotlist", true},
    {C::kHelp, "help", false},
    {C::kStop, "stop", false},
};

// The table indexed by id; built once.
const std::vector<const CommandInfo*>& ById() {
  // Built on first call; the initialisation of a function-local static runs once, even with
  // several threads. Slot 0 stays null, and so does any id with no entry, so Command_Find returns
  // null for such ids and Command_Run reports kNoCommand. Every id in kCommands must lie in
  // 1..kCommandLast. If an id appeared twice, the later entry would win.
  static const std::vector<const CommandInfo*> table = [] {
    std::vector<const CommandInfo*> by_id(kCommandLast + 1, nullptr);
    for (const CommandInfo& info : kCommands)
      by_id[static_cast<std::size_t>(info.id)] = &info;
    return by_id;
  }();
  return table;
}

}  // namespace

const CommandInfo* Command_Find(int id) {
  // The range is checked before indexing, so any int can be passed.
  if (id < 1 || id > kCommandLast) return nullptr;
  return ById()[static_cast<std::size_t>(id)];
}

std::span<const CommandInfo> Command_All() {
  // In table order, not id order.
  return kCommands;
}

std::span<const MenuPopup> Command_MenuBar() {
  return kMenuBar;
}

std::span<const ToolbarButton> Command_Toolbar() {
  return kToolbar;
}

// Commands are looked up first, so an id that is both a command and in the window list range gets
// the command's help. Window list items and the select-window entry share fixed texts. Any other
// id gives an empty string.
std::string Command_HelpText(int id, bool japanese) {
  const char* text = nullptr;
  if (const CommandInfo* info = Command_Find(id)) {
    text = japanese ? info->help_ja : info->help_en;
  } else if (id >= kWindowListFirst && id <= kWindowListLast) {
    text = japanese ? "選択したウィンドウをアクティブにします." : "Activate this window";
  } else if (id == kSelectWindow) {
    text = japanese ? "ウィンドウの選択ダイアログをアクティブにします."
                    : "Activate the select window dialog";
  }
  if (text == nullptr) return {};
  // Japanese text is returned through platform::Sjis and English text unchanged. An entry with
  // empty help, such as Next Window, yields an empty result either way.
  return japanese ? platform::Sjis(text) : std::string(text);
}

}  // namespace kv
