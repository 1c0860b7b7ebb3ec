// The verbs that load, sent by a scripted client: WWW_OpenURL into new, named and
// top-most windows, with form data and to a file; WWW_ShowFile; and
// WWW_CancelTransaction. Every load a client starts is answered exactly once, with
// the window id or the failure's code, however it ends.
#include <gtest/gtest.h>

#include "access/browser_window.h"
#include "access/url.h"
#include "access/window_load.h"
#include "core/async.h"
#include "core/error_log.h"
#include "dde/args.h"
#include "dde/automation_fixture.h"

namespace kv {
namespace {

using test::ProgramPeer;

class LoadVerbTest : public test::AutomationTest {
 protected:
  // The seven arguments of an open, and the result program when one is given.
  static std::string Open(std::string_view url, int window, int flags = 0,
                          std::string_view program = {}) {
    std::string item = Dde_Quote(url) + ",\"\"," + std::to_string(window) + "," +
                       std::to_string(flags) + ",\"\",\"\",\"\"";
    if (!program.empty()) item += "," + Dde_Quote(program);
    return item;
  }
  std::optional<int> OpenUrl(std::string_view item) { return Number("WWW_OpenURL", item); }
  // A page that fails to load, after reporting `pair` (0: silently).
  void Failing(const std::string& url, int pair) {
    pages[url].result = -1;
    pages[url].document = false;
    pages[url].report = pair;
  }
};

TEST_F(LoadVerbTest, OpenInANewWindowRepliesMinusTwoOrItsTransactionAndTellsTheResult) {
  pages["fake://h/a"].title = "A";
  EXPECT_EQ(OpenUrl(Open("fake://h/a", 0)), -2);
  Settle();
  ASSERT_EQ(Window_Count(), 1);
  EXPECT_EQ(TakeLog().find("open 1 "), 0u);
  EXPECT_EQ(fetched, (std::vector<std::string>{"fake://h/a"}));

  ProgramPeer app("APP");
  EXPECT_EQ(OpenUrl(Open("fake://h/a", 0, 0, "APP")), 2) << "the first open used id 1";
  EXPECT_EQ(AwaitHeard(app, 1), (std::vector<std::string>{"WWW_OpenURLResult 2,2"}));
  EXPECT_TRUE(Window_ById(2)->opened_for_automation);
}

TEST_F(LoadVerbTest, OpenInAWindowByItsIdOrTheTopMost) {
  BrowserWindow* first = NewWindow();
  BrowserWindow* second = NewWindow();
  shell.top = first;
  ProgramPeer app("APP");

  EXPECT_EQ(OpenUrl(Open("fake://h/a", -1, 0, "APP")), 1);
  EXPECT_EQ(OpenUrl(Open("fake://h/b", 2, 4, "APP")), 2);
  EXPECT_EQ(TakeLog().find("activate 1 "), 0u) << "flag 4 leaves the frame where it is";
  EXPECT_EQ(AwaitHeard(app, 2),
            (std::vector<std::string>{"WWW_OpenURLResult 1,1", "WWW_OpenURLResult 2,2"}));
  EXPECT_EQ(StoreOf(first).shown()->url, "fake://h/a");
  EXPECT_EQ(StoreOf(second).shown()->url, "fake://h/b");

  // A window that is not there is reported as such, with or without a program to
  // tell the result to (0 is never a transaction), and nothing is registered.
  EXPECT_EQ(OpenUrl(Open("fake://h/a", 99, 0, "APP")), 0);
  EXPECT_EQ(OpenUrl(Open("fake://h/a", 99)), 0);
  EXPECT_EQ(OpenUrl(Open("fake://h/a", 0, 0, "APP")), 3) << "the counter did not move";

  Window_DestroyAll();
  EXPECT_EQ(OpenUrl(Open("fake://h/a", -1)), std::nullopt) << "no top-most frame";
  shell.can_open = false;
  EXPECT_EQ(OpenUrl(Open("fake://h/a", 0)), std::nullopt) << "no new window";
}

TEST_F(LoadVerbTest, AFailedLoadAnswersWithItsCodeAndTheWindowKeepsItsId) {
  BrowserWindow* window = NewWindow();
  Failing("fake://h/missing", 36);
  Failing("fake://h/silent", 0);
  ProgramPeer app("APP");

  OpenUrl(Open("fake://h/missing", 1, 0, "APP"));
  OpenUrl(Open("fake://h/silent", 1, 0, "APP"));
  // Also a failure that reported nothing has a code: it is never taken for the id.
  EXPECT_EQ(AwaitHeard(app, 2),
            (std::vector<std::string>{"WWW_OpenURLResult 1,-3", "WWW_OpenURLResult 2,-16"}));
  EXPECT_FALSE(ErrorLog_IsOpen(window)) << "nothing is shown";
  EXPECT_EQ(window->window_id, 1);
  EXPECT_EQ(Window_ById(1), window);

  // The next load for a client starts without the old code.
  app.Forget();
  OpenUrl(Open("fake://h/a", 1, 0, "APP"));
  EXPECT_EQ(AwaitHeard(app, 1), (std::vector<std::string>{"WWW_OpenURLResult 3,1"}));

  // Two windows never share an id, whatever failed before.
  BrowserWindow* other = NewWindow();
  EXPECT_EQ(other->window_id, 2);
  EXPECT_EQ(Window_ById(1), window);
}

TEST_F(LoadVerbTest, AWindowOpenedForALoadThatFailsClosesAgain) {
  Failing("fake://h/missing", 36);
  ProgramPeer app("APP");
  OpenUrl(Open("fake://h/missing", 0, 0, "APP"));
  EXPECT_EQ(AwaitHeard(app, 1), (std::vector<std::string>{"WWW_OpenURLResult 1,-3"}));
  EXPECT_NE(TakeLog().find("close 1 "), std::string::npos);
  EXPECT_EQ(Window_Count(), 0);

  // With no URL at all the load fails before it starts: answered all the same.
  app.Forget();
  OpenUrl(Open("", 0, 0, "APP"));
  EXPECT_EQ(AwaitHeard(app, 1), (std::vector<std::string>{"WWW_OpenURLResult 2,-16"}));
  EXPECT_EQ(Window_Count(), 0);
}

TEST_F(LoadVerbTest, ALoadThatStartsNoThreadIsAnsweredAndNeverForALaterLoad) {
  BrowserWindow* window = NewWindow();
  StoreOf(window).Add("fake://h/d", true, false);
  StoreOf(window).Add("fake://h/c", true, true);
  ProgramPeer app("APP");

  // The anchor of the document shown: only a jump.
  OpenUrl(Open("fake://h/c#x", 1, 0, "APP"));
  // A cached document shown again.
  OpenUrl(Open("fake://h/d", 1, 0, "APP"));
  EXPECT_TRUE(fetched.empty());
  EXPECT_EQ(AwaitHeard(app, 2),
            (std::vector<std::string>{"WWW_OpenURLResult 1,1", "WWW_OpenURLResult 2,1"}));
  EXPECT_EQ(window->automation_request, 0);

  // A load of the user's afterwards is nobody's transaction.
  Window_LoadUrl(window, "fake://h/a");
  Settle();
  EXPECT_EQ(fetched, (std::vector<std::string>{"fake://h/a"}));
  EXPECT_EQ(app.count(), 2u);
}

TEST_F(LoadVerbTest, ANewRequestIntoABusyWindowAnswersTheOneBeforeFirst) {
  BrowserWindow* window = NewWindow();
  pages["fake://h/slow"].hold = true;
  ProgramPeer app("APP");
  OpenUrl(Open("fake://h/slow", 1, 0, "APP"));
  EXPECT_TRUE(window->loading);
  OpenUrl(Open("fake://h/a", 1, 0, "APP"));
  // The first load was stopped (it shows nothing new, but stopping is not failing).
  EXPECT_EQ(AwaitHeard(app, 2),
            (std::vector<std::string>{"WWW_OpenURLResult 1,1", "WWW_OpenURLResult 2,1"}));
  EXPECT_EQ(StoreOf(window).shown()->url, "fake://h/a");
}

TEST_F(LoadVerbTest, FormDataNeedsATypeTheProgramKnowsAndIsPosted) {
  NewWindow();
  std::string post = Dde_Quote("fake://h/form") + ",\"\",1,0,\"a=1&b=2\",";
  EXPECT_EQ(OpenUrl(post + "\"no/such-type\",\"\",\"APP\""), -1);
  EXPECT_TRUE(fetched.empty());
  ProgramPeer app("APP");
  EXPECT_EQ(OpenUrl(post + "\"application/x-www-form-urlencoded\",\"\",\"APP\""), 1)
      << "the refused request took no transaction id";
  Settle();
  EXPECT_EQ(fetched, (std::vector<std::string>{"fake://h/form post=a=1&b=2"}));
}

TEST_F(LoadVerbTest, SavingToAFileUsesTheNewestWindow) {
  NewWindow();
  BrowserWindow* newest = NewWindow();
  std::string item = Dde_Quote("fake://h/a") + ",\"/tmp/saved.htm\",0,0,\"\",\"\",\"\"";
  EXPECT_EQ(OpenUrl(item), 1);
  Settle();
  EXPECT_EQ(fetched, (std::vector<std::string>{"fake://h/a save=/tmp/saved.htm"}));
  EXPECT_EQ(StoreOf(newest).shown()->url, "fake://h/a");
  EXPECT_EQ(Window_Count(), 2) << "no window was opened";
}

TEST_F(LoadVerbTest, ShowFileLoadsThePathAsAUrlAndShowsItUnderTheUrlGiven) {
  BrowserWindow* window = NewWindow();
  // Every byte that would end or change a path in a URL is escaped.
  const std::string file_url = "file:///tmp/my%20dir/a%231%2050%25%3F.htm";
  pages[file_url].title = "Shown";
  ProgramPeer app("APP");
  std::string item = Dde_Quote("/tmp/my dir/a#1 50%?.htm") + ",\"text/html\",-1," +
                     Dde_Quote("http://example.com/a.htm") + ",\"APP\"";
  EXPECT_EQ(Number("WWW_ShowFile", item), 1);
  EXPECT_EQ(AwaitHeard(app, 1), (std::vector<std::string>{"WWW_ShowFileResult 1,1"}));
  EXPECT_EQ(fetched, (std::vector<std::string>{file_url}));
  EXPECT_EQ(StoreOf(window).shown()->url, "http://example.com/a.htm");

  EXPECT_EQ(Number("WWW_ShowFile", R"("/tmp/a.htm","no/such-type",-1,"","")"), -1);
  EXPECT_EQ(Number("WWW_ShowFile", R"("/tmp/a.htm","",-1,"","")"), -2);
  EXPECT_EQ(Number("WWW_ShowFile", R"("a.htm","",-1,"","")"), std::nullopt)
      << "a relative name names no file";
  EXPECT_EQ(Number("WWW_ShowFile", R"("/tmp/a.htm","",42,"","")"), std::nullopt);
}

TEST_F(LoadVerbTest, CancellingStopsTheWindowOnceAndAnswersTheTransaction) {
  BrowserWindow* window = NewWindow();
  pages["fake://h/slow"].hold = true;
  ProgramPeer app("APP");
  OpenUrl(Open("fake://h/slow", 1, 0, "APP"));
  EXPECT_TRUE(window->loading);
  EXPECT_EQ(Number("WWW_CancelTransaction", "1"), 1);
  EXPECT_EQ(AwaitHeard(app, 1), (std::vector<std::string>{"WWW_OpenURLResult 1,1"}));
  EXPECT_FALSE(window->loading);
  EXPECT_EQ(Number("WWW_CancelTransaction", "1"), 0) << "finished already";
  EXPECT_EQ(Number("WWW_CancelTransaction", "77"), 0);
}

}  // namespace
}  // namespace kv
