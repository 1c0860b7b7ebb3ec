// Error reporting: the language, the Errors log of each window, pending text,
// automation result codes and collection.
#include "core/error.h"

#include <gtest/gtest.h>

#include <map>

#include "core/async.h"
#include "core/error_log.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "platform/text_codec.h"
#include "support/test_loop.h"

namespace kv {
namespace {

// Windows are only keys here; the window record is another module's.
BrowserWindow* FakeWindow(int n) {
  // Static storage keeps each address fixed for the whole run, so two calls with the same n give
  // the same key; n must stay below 8.
  static char windows[8];
  return reinterpret_cast<BrowserWindow*>(&windows[n]);
}

class ErrorTest : public test::EngineTest {
 protected:
  // The state starts reset and dialogs start in English, so nothing from an earlier test shows up
  // in this one.
  ErrorTest() {
    Error_Reset();
    Prefs().use_japanese_dlgmsg = false;
    // Returns the window's result slot only while the window is in the automation map. Windows
    // that are not in the map therefore get the normal log instead of a code.
    Error_SetWindowHooks({[this](BrowserWindow* w) -> int* {
                            auto it = automation.find(w);
                            return it == automation.end() ? nullptr : &it->second;
                          },
                          [this](BrowserWindow*) {
                            animation_log += "stop ";
                            return true;
                          },
                          [this](BrowserWindow*, bool running) {
                            animation_log += running ? "restore " : "leave ";
                          }});
  }
  // The hooks are cleared before Reset so no lambda that captures this outlives the fixture.
  // Preferences are shared through Prefs(), so they are put back to their defaults.
  ~ErrorTest() override {
    Error_SetWindowHooks({});
    Error_Reset();
    Prefs() = Preferences{};
  }

  std::map<BrowserWindow*, int> automation;  // windows loading for a client
  std::string animation_log;
  BrowserWindow* w1 = FakeWindow(1);
  BrowserWindow* w2 = FakeWindow(2);
};

// The language is read when each report is made, so switching the preference between reports
// changes only the second log. Each report stops the animation and then restores it.
TEST_F(ErrorTest, ReportsInTheLanguageOfDialogs) {
  Error_Report(w1, kMsgNoAddress, "h");
  EXPECT_EQ(ErrorLog_Text(w1), "The program could not find an address for the system 'h'.\r\n");
  Prefs().use_japanese_dlgmsg = true;
  Error_Report(w2, kMsgNoAddress, "h");
  EXPECT_EQ(ErrorLog_Text(w2), platform::Sjis("'h' が見つかりません.") + "\r\n");
  EXPECT_EQ(animation_log, "stop restore stop restore ");
}

// Arguments are inserted as data. Printf directives and "{1}" inside a URL appear literally in
// both languages, and a 3000-byte argument is not cut short.
TEST_F(ErrorTest, OutsideTextIsPrintedVerbatim) {
  Error_Report(w1, kMsgLoadFailed, "http://h/%s%n{1}");
  EXPECT_EQ(ErrorLog_Text(w1),
            "The attempt to load 'http://h/%s%n{1}' failed or was cancelled.\r\n");
  std::string long_url = "http://h/" + std::string(3000, 'x');
  Error_Report(FakeWindow(3), kMsgLoadFailed, long_url);
  EXPECT_NE(ErrorLog_Text(FakeWindow(3)).find(long_url + "' failed"), std::string::npos)
      << "long arguments are kept whole";
  Prefs().use_japanese_dlgmsg = true;
  Error_Report(w2, kMsgLoadFailed, "%s%n");
  EXPECT_EQ(ErrorLog_Text(w2), platform::Sjis("'%s%n'のロードは中止されました.") + "\r\n");
}

// Only an exact repeat of the first error is dropped. Later repeats such as the second "b", and a
// return to "a", are all logged.
TEST_F(ErrorTest, AFirstErrorRepeatedAtOnceShowsOnce) {
  Error_Report(w1, kMsgNotFound, "a");
  Error_Report(w1, kMsgNotFound, "a");
  EXPECT_EQ(ErrorLog_Text(w1), "'a' could not be found.\r\n");
  Error_Report(w1, kMsgNotFound, "b");
  Error_Report(w1, kMsgNotFound, "b");
  Error_Report(w1, kMsgNotFound, "a");
  EXPECT_EQ(ErrorLog_Text(w1),
            "'a' could not be found.\r\n'b' could not be found.\r\n'b' could not be found.\r\n"
            "'a' could not be found.\r\n");
  // A closed log starts afresh.
  ErrorLog_Close(w1);
  EXPECT_FALSE(ErrorLog_IsOpen(w1));
  Error_Report(w1, kMsgNotFound, "c");
  EXPECT_EQ(ErrorLog_Text(w1), "'c' could not be found.\r\n");
}

// A report with no window goes to the pending text. ShowPending moves that text into the given
// window's log and empties it.
TEST_F(ErrorTest, ErrorsBeforeAnyWindowOpenAtTheTopOfTheFirstLog) {
  Error_Report(nullptr, kMsgNotFound, "early");
  EXPECT_EQ(ErrorLog_Pending(), "'early' could not be found.\r\n");
  EXPECT_FALSE(ErrorLog_IsOpen(w1));
  Error_ShowPending(w1);
  EXPECT_EQ(ErrorLog_Text(w1), "'early' could not be found.\r\n");
  EXPECT_EQ(ErrorLog_Pending(), "");

  Error_Report(nullptr, kMsgNotFound, "before w2");
  // A report to a window while text is pending puts the pending lines first, in the same log.
  Error_Report(w2, kMsgNotFound, "w2");
  EXPECT_EQ(ErrorLog_Text(w2), "'before w2' could not be found.\r\n'w2' could not be found.\r\n");
  Error_ShowPending(FakeWindow(3));
  EXPECT_FALSE(ErrorLog_IsOpen(FakeWindow(3))) << "nothing pending, nothing opened";
}

// A window that has an automation entry gets a negative code instead of a log. Saving gives -4; a
// missing address, a server error or a missing page gives -3; a failed load or lack of memory
// gives -16.
TEST_F(ErrorTest, AWindowWorkingForAClientGetsACodeAndNoDialog) {
  struct Case {
    int pair;
    int want;
  } cases[] = {{kMsgSaveFailed, -4}, {kMsgNoAddress, -3},   {kMsgServerError, -3},
               {kMsgNotFound, -3},   {kMsgLoadFailed, -16}, {kMsgOutOfMemory, -16}};
  for (const Case& c : cases) {
    // The slot is reset before each case because a result that is already negative is never
    // overwritten.
    automation[w1] = 0;
    Error_Report(w1, c.pair, "x");
    EXPECT_EQ(automation[w1], c.want) << "pair " << c.pair;
  }
  Error_Report(w1, kMsgSaveFailed, "second");
  // -16 from the last case stays in place of the -4 that a save failure would set.
  EXPECT_EQ(automation[w1], -16) << "an already negative result is kept";
  EXPECT_FALSE(ErrorLog_IsOpen(w1));
}

struct ReportData : FrameData {
  int pair = 0;
};

// Reports once on its first step with a null window and then finishes. The error must therefore go
// to the window the thread was created for.
int ReportWithoutNamingTheWindow(BrowserWindow*, int state, FrameDataPtr& data) {
  if (state == STATE_INIT) Error_Report(nullptr, FrameData_As<ReportData>(data).pair, "u");
  return STATE_DONE;
}

// The two threads run on w1, which is automated, and w2, which is not. RunUntilIdle steps both,
// and each report lands with its own window, so nothing is left pending.
TEST_F(ErrorTest, AThreadThatNamesNoWindowReportsForItsOwn) {
  automation[w1] = 0;
  auto data = std::make_unique<ReportData>();
  data->pair = kMsgNotFound;
  Async_CreateThread(ReportWithoutNamingTheWindow, std::move(data), w1);
  data = std::make_unique<ReportData>();
  data->pair = kMsgNotFound;
  Async_CreateThread(ReportWithoutNamingTheWindow, std::move(data), w2);
  RunUntilIdle();
  EXPECT_EQ(automation[w1], -3) << "the load for a client answers with a code";
  EXPECT_FALSE(ErrorLog_IsOpen(w1)) << "and shows nothing";
  EXPECT_EQ(ErrorLog_Text(w2), "'u' could not be found.\r\n");
  EXPECT_EQ(ErrorLog_Pending(), "");
}

// While collecting, reports are held back. When collecting is turned off, the first four are shown
// and the rest are counted: 6 reports end with "2 errors", 5 with the singular "1 error", and 4
// end with the fourth error and no count line.
TEST_F(ErrorTest, CollectionShowsFourAndCountsTheRest) {
  struct Case {
    int reports;
    std::string last_line;
  } cases[] = {{6, "An additional 2 errors occurred.\r\n"},
               {5, "An additional 1 error occurred.\r\n"},
               {4, "'4' could not be found.\r\n"}};
  for (const Case& c : cases) {
    // Resetting per case keeps counts from carrying over between cases.
    Error_Reset();
    Error_SetCollecting(true);
    for (int i = 1; i <= c.reports; ++i)
      Error_Report(nullptr, kMsgNotFound, std::to_string(i));
    EXPECT_EQ(ErrorLog_Pending(), "") << "nothing shows while collecting";
    Error_SetCollecting(false);
    std::string log = ErrorLog_Pending();
    EXPECT_TRUE(log.starts_with("'1' could not be found.\r\n'2' could not be found.\r\n"))
        << c.reports;
    EXPECT_TRUE(log.ends_with(c.last_line)) << c.reports << ": " << log;
  }
}

// Each system failure reaches the report hook as kMsgText. Its first argument is the whole text: a
// header with the first number as 8 hex digits and the id as 4 lowercase hex digits, then the
// message. An id with no text gets a fixed line, and "%s" passes through literally. The pending
// log still receives all three, so the hook adds to reporting rather than replacing it.
TEST_F(ErrorTest, SystemFailuresCarryAHeaderAndTheirText) {
  std::vector<std::string> reported;
  Error_SetReportHook([&](BrowserWindow*, int pair, std::string_view first, std::string_view) {
    EXPECT_EQ(pair, kMsgText);
    reported.emplace_back(first);
  });
  Error_FormatSystem(2, kSysCannotRegisterClass, {"KESTRAVON_Frame"});
  Error_FormatSystem(0, 0x1234);
  Error_FormatSystemText(5, 0xFFFF, "custom {1}", {"%s"});
  Error_SetReportHook(nullptr);
  ASSERT_EQ(reported.size(), 3u);
  EXPECT_EQ(reported[0], "ERROR. (0x00000002 - 0xff06)\r\nCannot register class KESTRAVON_Frame.");
  EXPECT_EQ(reported[1], "ERROR. (0x00000000 - 0x1234)\r\n--No Error Message Text Available--");
  EXPECT_EQ(reported[2], "ERROR. (0x00000005 - 0xffff)\r\ncustom %s");
  EXPECT_EQ(ErrorLog_Pending(),
            "ERROR. (0x00000002 - 0xff06)\r\nCannot register class KESTRAVON_Frame.\r\n"
            "ERROR. (0x00000000 - 0x1234)\r\n--No Error Message Text Available--\r\n"
            "ERROR. (0x00000005 - 0xffff)\r\ncustom %s\r\n");
}

// A view that records what the log shows.
class RecordingView final : public ErrorLogView {
 public:
  // The view writes into a string it does not own, so that string must outlive the view.
  explicit RecordingView(std::string& log) : log_(log) {}
  // Logging "closed" shows when the error log destroys its view.
  ~RecordingView() override { log_ += "closed;"; }
  void ShowText(std::string_view text) override { log_ += "text:" + std::string(text) + ";"; }
  void BringToFront() override { log_ += "front;"; }

 private:
  std::string& log_;
};

// Two reports on one window call the factory only once. The second report brings the view to the
// front and then shows the whole log so far. Closing destroys the view. The factory is cleared
// before the checks so later tests get the default.
TEST_F(ErrorTest, TheViewIsMadeOnceAndBroughtToTheFrontForLaterErrors) {
  std::string log;
  int made = 0;
  ErrorLog_SetViewFactory([&](BrowserWindow*, bool japanese) {
    ++made;
    EXPECT_FALSE(japanese);
    return std::make_unique<RecordingView>(log);
  });
  Error_Report(w1, kMsgNotFound, "a");
  Error_Report(w1, kMsgNotFound, "b");
  ErrorLog_Close(w1);
  ErrorLog_SetViewFactory(nullptr);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(log,
            "text:'a' could not be found.\r\n;front;"
            "text:'a' could not be found.\r\n'b' could not be found.\r\n;closed;");
}

}  // namespace
}  // namespace kv
