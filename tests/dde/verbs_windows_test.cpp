// The verbs about windows and text, sent by a scripted client, and what the service
// does with topics and items it cannot use.
#include <gtest/gtest.h>

#include "access/browser_window.h"
#include "dde/args.h"
#include "dde/automation_fixture.h"

namespace kv {
namespace {

using test::ProgramPeer;

// The fixture adds nothing of its own; each test relies on the automation fixture's NewWindow,
// Call, Number, TakeLog and shell state, and the three windows made here get ids 1, 2 and 3 in
// order.
class WindowVerbTest : public test::AutomationTest {};

TEST_F(WindowVerbTest, ListActivateAndDescribeWindows) {
  BrowserWindow* first = NewWindow();
  NewWindow();
  BrowserWindow* third = NewWindow();
  IpcResult list = Call("WWW_ListWindows", "");
  ASSERT_EQ(list.status, IpcStatus::kOk);
  // Sixteen bytes are four 32-bit numbers: the count 3 followed by one id for each of the three
  // windows.
  EXPECT_EQ(list.data.size(), 16u);
  EXPECT_EQ(Dde_ReadNumbers(list.data), (std::vector<std::int32_t>{3, 3, 2, 1}))
      << "the count, then the ids newest first";

  shell.top = first;
  // With window 1 set as the top one, the test expects -1 to stand for the top window, so the
  // answer is its id 1.
  EXPECT_EQ(Number("WWW_Activate", "-1,0"), 1);
  EXPECT_EQ(Number("WWW_Activate", "3"), 3);
  // Each activation is logged as "activate" and the id, space-terminated, in the order the calls
  // came.
  EXPECT_EQ(TakeLog(), "activate 1 activate 3 ");
  // Id 9 names no window, so the answer is 0 rather than a refusal.
  EXPECT_EQ(Number("WWW_Activate", "9,0"), 0);

  // A title that holds quotes and ends in a backslash comes back whole.
  test::FakeDocument* doc = StoreOf(third).Add("http://h/a b.htm", true, true);
  // Both the embedded quotes and the trailing backslash must be escaped by the reply's quoting for
  // DdeArgs to read the title back unchanged.
  doc->title = "Say \"hi\" \\";
  IpcResult info = Call("WWW_GetWindowInfo", "3");
  ASSERT_EQ(info.status, IpcStatus::kOk);
  DdeArgs args(info.data);
  EXPECT_EQ(args.String(), "http://h/a b.htm");
  EXPECT_EQ(args.String(), "Say \"hi\" \\");
  // Window 1 exists but its store holds no document, so there is nothing to describe.
  EXPECT_EQ(Call("WWW_GetWindowInfo", "1").status, IpcStatus::kRefused) << "no document";
  EXPECT_EQ(Call("WWW_GetWindowInfo", "7").status, IpcStatus::kRefused) << "no window";
  doc->title.reset();
  // With the title gone, the second field is sent as an empty quoted string, not left out.
  EXPECT_EQ(Call("WWW_GetWindowInfo", "3").data, "\"http://h/a b.htm\",\"\"");
}

TEST_F(WindowVerbTest, TheSelectionOfTheTopMostFrameOrAFailure) {
  BrowserWindow* window = NewWindow();
  EXPECT_EQ(Call("WWW_GetSelLine", "0").status, IpcStatus::kRefused) << "no document";
  StoreOf(window).Add("http://h/", true, true);
  EXPECT_EQ(Call("WWW_GetSelLine", "0").status, IpcStatus::kRefused) << "no selection";
  shell.selection = SelectionText{4, 9, "the selected line"};
  EXPECT_EQ(Call("WWW_GetSelLine", "0").data, std::string("4\t9\tthe selected line\0", 22));
  EXPECT_EQ(Call("WWW_GetSelNeighborhood", "0").data,
            std::string("4\t9\t[the selected line]\0", 24));
}

TEST_F(WindowVerbTest, ResolveVersionAndExit) {
  EXPECT_EQ(Call("WWW_ParseAnchor", R"("../c/d.htm#x","http://h/a/b/e.htm")").data,
            "\"http://h/a/c/d.htm#x\"");
  EXPECT_EQ(Call("WWW_ParseAnchor", R"("x")").status, IpcStatus::kRefused);
  EXPECT_EQ(Call("WWW_QueryVersion", "0,0").data, "0,9,\"KESTRAVON/1.0001 Win32 /9\"");

  ProgramPeer app("APP");
  BrowserWindow* window = NewWindow();
  ASSERT_EQ(Number("WWW_RegisterWindowClose", R"("APP",1)"), 1);
  IpcResult exit = Call("WWW_Exit", "");
  EXPECT_EQ(exit.status, IpcStatus::kOk);
  EXPECT_EQ(exit.data, "");
  EXPECT_EQ(TakeLog(), "exit ") << "after the reply, from the loop";
  // The windows that go now go because the program ends.
  Window_Destroy(window);
  EXPECT_EQ(AwaitHeard(app, 1), (std::vector<std::string>{"WWW_WindowClose 1,1"}));
}

TEST_F(WindowVerbTest, UnknownTopicsAndArgumentsThatDoNotParseFail) {
  NewWindow();
  EXPECT_EQ(Call("WWW_NoSuchVerb", "").status, IpcStatus::kRefused);
  EXPECT_EQ(Call("www_listwindows", "").status, IpcStatus::kRefused) << "topics are exact";
  EXPECT_EQ(Call("WWW_Activate", "\"1\"").status, IpcStatus::kRefused) << "a quoted number";
  EXPECT_EQ(Call("WWW_OpenURL", "http://h/").status, IpcStatus::kRefused) << "an unquoted URL";
  EXPECT_EQ(Call("WWW_OpenURL", R"("http://h/","",0)").status, IpcStatus::kRefused)
      << "too few arguments";
  // An item longer than the 999 bytes it once was limited to is read whole.
  std::string url = "fake://h/" + std::string(3000, 'x');
  EXPECT_EQ(Number("WWW_OpenURL", Dde_Quote(url) + R"(,"",1,0,"","","")"), -2);
  Settle();
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_EQ(fetched[0], url);
}

}  // namespace
}  // namespace kv
