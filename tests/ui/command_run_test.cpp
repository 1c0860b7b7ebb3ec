// The dispatcher: the engine's commands on a real window loading local pages,
// the frame's commands handed to its target, the custom URL menu's ids checked
// against its entries, and ids without a command reported.
#include "ui/command_run.h"

#include <gtest/gtest.h>

#include <vector>

#include "access/url.h"
#include "access/window_load.h"
#include "core/async.h"
#include "core/messages.h"
#include "navigation/nav_fixture.h"
#include "ui/custom_url_menu.h"

namespace kv {
namespace {

// A frame that carries Open URL and Find and records what it was asked to do.
class RecordingTarget final : public CommandTarget {
 public:
  // Only Open URL and Find are carried; every id asked of Carry is recorded as its integer value.
  bool Carries(CommandId id) const override {
    return id == CommandId::kOpenUrl || id == CommandId::kFind;
  }
  void Carry(CommandId id) override { carried.push_back(int(id)); }
  std::vector<int> carried;
};

class CommandRunTest : public test::WindowNavTest {
 protected:
  CommandRunTest() {
    window = Window_Create();
    for (const char* page : {"a", "b"})
      test::WriteFile(Path(std::string(page) + ".htm"),
                      std::string("<title>Page ") + page + "</title><p>page " + page);
  }

  // Url_FromLocalFile turns the page's path into the URL that Shown compares with.
  std::string Url(const char* page) { return Url_FromLocalFile(Path(std::string(page) + ".htm")); }
  void Visit(const char* page) {
    LoadUrlOptions options;
    options.record = true;
    Window_LoadUrl(window, Url(page), std::move(options));
    RunUntilIdle();
  }
  // Gives "none" when the window has no current document.
  std::string Shown() {
    DocumentStore& store = Window_Documents(window);
    Document* shown = store.Current();
    return shown ? store.Url(*shown) : "none";
  }
  // The state is taken anew for each run, so it reflects the window's history and status and the
  // frame's carried commands at that moment; the loop is then run so a started load ends before
  // the checks.
  CommandOutcome Run(int id) {
    CommandOutcome outcome = Command_Run(window, id, State(), target);
    RunUntilIdle();
    return outcome;
  }
  CommandState State() {
    CommandState state = Command_StateOf(window);
    state.frame_commands = Command_CarriedBits(target);
    return state;
  }

  BrowserWindow* window = nullptr;
  RecordingTarget target;
};

TEST_F(CommandRunTest, BackForwardAndHotlistRunOnTheWindow) {
  // With no history, Back is disabled before anything is loaded.
  EXPECT_EQ(Run(int(CommandId::kBack)), CommandOutcome::kDisabled) << "no history yet";
  Visit("a");
  Visit("b");
  EXPECT_EQ(Run(int(CommandId::kBack)), CommandOutcome::kDone);
  EXPECT_EQ(Shown(), Url("a"));
  EXPECT_EQ(Run(int(CommandId::kForward)), CommandOutcome::kDone);
  EXPECT_EQ(Shown(), Url("b"));

  // The hotlist entry takes the shown page's title, "Page b".
  EXPECT_EQ(Run(int(CommandId::kAddToHotlist)), CommandOutcome::kDone);
  ASSERT_EQ(Hotlist_Count(), 1);
  EXPECT_EQ(Hotlist_Get(0)->title, "Page b");
  EXPECT_TRUE(reports.empty());
  Run(int(CommandId::kAddToHotlist));
  // A second add of the same page reports the duplicate message's number followed by ": ".
  EXPECT_EQ(reports, std::vector<std::string>{std::to_string(kMsgHotlistDuplicate) + ": "});
}

TEST_F(CommandRunTest, TheFrameCarriesOnlyWhatItHas) {
  Visit("a");
  EXPECT_EQ(Run(int(CommandId::kOpenUrl)), CommandOutcome::kDone);
  EXPECT_EQ(Run(int(CommandId::kFind)), CommandOutcome::kDone);
  // Save As is not carried, so it is disabled and never reaches Carry.
  EXPECT_EQ(Run(int(CommandId::kSaveAs)), CommandOutcome::kDisabled) << "not carried";
  // Only the two carried commands reached the target, as their integer ids in the order run.
  EXPECT_EQ(target.carried, (std::vector<int>{2, 16}));

  // A blocking operation: the shortcut that Qt fires anyway does nothing.
  Status_Push(window, 3, "busy");
  // With a level 3 status pushed, the carried command is disabled and Carry is not called.
  EXPECT_EQ(Run(int(CommandId::kOpenUrl)), CommandOutcome::kDisabled);
  Status_Pop(window);
  EXPECT_EQ(target.carried.size(), 2u);
}

TEST_F(CommandRunTest, StopEndsTheWindowsThreads) {
  Visit("a");
  // Level 1, as a thread of the window would push.
  Status_Push(window, 1, "working");  // what a thread of the window would push
  // A thread that waits for something that never comes.
  AsyncThread* thread =
      Async_CreateThread([](BrowserWindow*, int state,
                            FrameDataPtr&) { return state == STATE_ABORT ? STATE_DONE : state; },
                         nullptr, window);
  // Blocked, the thread does not step on its own; it only ends when aborted, its step turning
  // STATE_ABORT into STATE_DONE.
  Async_BlockThread(thread);
  EXPECT_TRUE(Async_AnyThreads());
  // Stop aborts the window's threads, and the loop run inside Run lets the blocked one end.
  EXPECT_EQ(Run(int(CommandId::kStop)), CommandOutcome::kDone);
  EXPECT_FALSE(Async_AnyThreads());
  // Clears the status pushed above, which no thread popped.
  Status_Clear(window);
}

TEST_F(CommandRunTest, CustomUrlIdsAreCheckedAgainstTheEntries) {
  Prefs().custom_url_menu_enabled = true;
  Prefs().custom_url_menu = {{"Page A", Url("a")}, {"-", ""}, {"Page B", Url("b")}};
  // Each entry's id is kCustomUrlFirst plus its place in the list, and a separator gets 0, so Page
  // B, third, is kCustomUrlFirst + 2.
  const std::vector<CustomUrlItem> items = CustomUrlMenu_Items(Prefs());
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].id, kCustomUrlFirst);
  EXPECT_EQ(items[1].id, 0) << "a separator";
  EXPECT_EQ(items[2].id, kCustomUrlFirst + 2);

  EXPECT_EQ(Run(kCustomUrlFirst + 2), CommandOutcome::kDone);
  EXPECT_EQ(Shown(), Url("b"));
  const struct {
    const char* name;
    int id;
  } refused[] = {
      {"the separator", kCustomUrlFirst + 1},
      {"one past the entries", kCustomUrlFirst + 3},
      {"the last id of the range", kCustomUrlFirst + kCustomUrlMax - 1},
  };
  // An id is refused when its place holds a separator or no entry, even inside the menu's id
  // range; nothing new is shown.
  for (const auto& row : refused)
    EXPECT_EQ(Run(row.id), CommandOutcome::kDisabled) << row.name;
  EXPECT_EQ(Shown(), Url("b"));

  Prefs().custom_url_menu_enabled = false;
  // With the menu off, even the first entry's id is disabled and no items are built.
  EXPECT_EQ(Run(kCustomUrlFirst), CommandOutcome::kDisabled) << "menu off";
  EXPECT_TRUE(CustomUrlMenu_Items(Prefs()).empty());
}

TEST_F(CommandRunTest, AnIdWithoutACommandIsReported) {
  // Id 7 lies in the dispatcher's range but has no command: one report naming it in hex.
  EXPECT_EQ(Run(7), CommandOutcome::kNoCommand);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("Feature not implemented [CC_OnCommand][0x7]."), std::string::npos)
      << reports[0];
  // Id 500 is outside the dispatcher's range: it is left to others and nothing is reported.
  EXPECT_EQ(Run(500), CommandOutcome::kNotMine);
  EXPECT_EQ(reports.size(), 1u);
}

}  // namespace
}  // namespace kv
