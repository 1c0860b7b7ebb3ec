// The window record: the window list and its ids, what destroying a window
// releases, the title text, and what the error reporting learns from a window.
#include "access/browser_window.h"

#include <gtest/gtest.h>

#include "access/window_title.h"
#include "core/error.h"
#include "core/error_log.h"
#include "core/messages.h"
#include "core/status.h"
#include "fake_window.h"
#include "platform/text_codec.h"
#include "support/prefs_guard.h"

namespace kv {
namespace {

class BrowserWindowTest : public test::WindowTest {
 protected:
  test::PrefsGuard prefs;
};

// Records the id of each closing window and the socket of its kept connection.
class ClosingHooks : public test::RecordingHooks {
 public:
  using RecordingHooks::RecordingHooks;
  void WindowClosing(BrowserWindow* w) override { closed.push_back(w->window_id); }
  void CloseKeptConnection(BrowserWindow* w) override {
    sockets.push_back(w->kept_connection.socket);
  }
  std::vector<int> closed;
  std::vector<int> sockets;
};

class DestroyedFrame : public WindowFrame {
 public:
  void WindowDestroyed() override { ++destroyed; }
  int destroyed = 0;
};

// Never finishes by itself: every state except STATE_ABORT asks to run again, so only destroying
// its window ends it.
int WaitForever(BrowserWindow*, int state, FrameDataPtr&) {
  return state == STATE_ABORT ? STATE_DONE : 1;
}

TEST_F(BrowserWindowTest, WindowsAreListedNewestFirstWithIdsFromOne) {
  BrowserWindow* second = Window_Create();
  BrowserWindow* third = Window_Create();
  EXPECT_EQ(window->window_id, 1);
  EXPECT_EQ(second->window_id, 2);
  EXPECT_EQ(third->window_id, 3);
  // The fixture's window is the first, with id 1, and the list puts the newest first.
  EXPECT_EQ(Window_List(), (std::vector<BrowserWindow*>{third, second, window}));
  EXPECT_EQ(Window_ById(2), second);
  // Each window starts with its own presentation, inline image and form post requests.
  EXPECT_EQ(window->presentation->wanted_output, Format_Atom(kFormatPresent));
  EXPECT_EQ(window->inline_images->wanted_output, Format_Atom(kFormatInlineImage));
  EXPECT_EQ(window->form_post->method, kMethodPost);

  Window_Destroy(second);
  EXPECT_FALSE(Window_Exists(second));
  EXPECT_EQ(Window_Count(), 2);
  // Ids are never given out again.
  EXPECT_EQ(Window_Create()->window_id, 4);
}

TEST_F(BrowserWindowTest, DestroyingAWindowReleasesWhatItHolds) {
  ClosingHooks closing(&log);
  Load_SetHooks(&closing);
  DestroyedFrame shown;
  BrowserWindow* other = Window_Create();
  Window_SetFrame(other, &shown);
  // The 17 is the field that CloseKeptConnection reports as the socket.
  other->kept_connection = {1, "ftp.example", 17, "anonymous"};
  Async_CreateThread(WaitForever, nullptr, other);
  Async_CreateThread(WaitForever, nullptr, window);
  Status_Push(other, 2, "left over");
  Error_Report(other, kMsgNotFound, "x");
  ASSERT_TRUE(ErrorLog_IsOpen(other));
  // Taken after the push, so destroying the window must drop exactly that one status entry.
  int count_before = Status_PushCount();

  Window_Destroy(other);
  EXPECT_EQ(closing.closed, (std::vector<int>{2}));
  EXPECT_EQ(closing.sockets, (std::vector<int>{17}));
  EXPECT_EQ(shown.destroyed, 1);
  EXPECT_FALSE(ErrorLog_IsOpen(other));
  EXPECT_EQ(Status_PushCount(), count_before - 1);
  // Only the window's own threads went.
  ASSERT_EQ(Async_Threads().size(), 1u);
  EXPECT_EQ(Async_Threads()[0]->window, window);
  // Puts the fixture's hooks back before closing goes out of scope.
  Load_SetHooks(&hooks);
}

TEST_F(BrowserWindowTest, TheTitleTextFollowsTheDocument) {
  Prefs().use_japanese_dlgmsg = false;
  // The no-document text follows use_japanese_dlgmsg, with the Japanese text coming in Shift-JIS.
  EXPECT_EQ(Window_TitleText(window), "(No Document)");
  Prefs().use_japanese_dlgmsg = true;
  EXPECT_EQ(Window_TitleText(window), platform::Sjis("(ドキュメントがありません)"));
  Prefs().use_japanese_dlgmsg = false;

  // Thirty two-byte Shift-JIS characters make 60 bytes; with the leading x the title is 61 bytes,
  // and the cut keeps x plus 22 whole characters, 45 bytes.
  std::string japanese;
  for (int i = 0; i < 30; ++i)
    japanese += platform::Sjis("題");
  struct Case {
    const char* name;
    std::string url;
    std::optional<std::string> title;
    std::string want;
  };
  // A title of up to 48 bytes stays whole, a longer one is cut to 45 bytes plus "...", and a
  // trailing newline goes.
  const Case cases[] = {
      {"a title", "http://h/a", "Hello\n", "Hello"},
      {"48 bytes stay whole", "http://h/a", std::string(48, 't'), std::string(48, 't')},
      {"a long title is cut at 45", "http://h/a", std::string(60, 't'),
       std::string(45, 't') + "..."},
      {"never inside a character", "http://h/a", "x" + japanese,
       "x" + japanese.substr(0, 44) + "..."},
      {"no title: the URL", "http://h/thirty-bytes-long-url", std::nullopt,
       "http://h/thirty-bytes-long-url"},
      {"no password shown", "ftp://u:secret@h/", std::nullopt, "ftp://u:****@h/"},
      {"neither", "", std::nullopt, "Untitled"},
  };
  for (const Case& c : cases) {
    // Each case adds a new current document, and the window text follows its title.
    test::FakeDocument* d = store().Add(c.url, true, true);
    d->title = c.title;
    EXPECT_EQ(Window_TitleText(window), c.want) << c.name;
    Window_SetTitle(window);
    // Window_SetTitle hands the same text to the hooks, which log it as title[...].
    EXPECT_EQ(TakeLog(), "title[" + c.want + "] ") << c.name;
  }
}

TEST_F(BrowserWindowTest, AWindowLoadingForAnAutomationClientAnswersWithACode) {
  window->automation_request = 44;
  Error_Report(window, kMsgNotFound, "x");
  // While an automation request is set, an error becomes the result code the test expects, -3, and
  // no error log opens.
  EXPECT_EQ(window->automation_result, -3);
  Error_Report(window, kMsgLoadFailed, "x");  // the first code stays
  EXPECT_EQ(window->automation_result, -3);
  // The code has a field of its own: the window keeps its id.
  EXPECT_EQ(window->window_id, 1);
  EXPECT_EQ(Window_ById(1), window);
  EXPECT_FALSE(ErrorLog_IsOpen(window));

  window->automation_request = 0;
  // With the request cleared, the same kind of report opens the error log.
  Error_Report(window, kMsgLoadFailed, "x");
  EXPECT_TRUE(ErrorLog_IsOpen(window));
}

}  // namespace
}  // namespace kv
