// The window history: what Record keeps, and Back and Forward with the scroll
// position of each entry put back, for documents from the window's cache and for
// documents loaded anew, through a view that only keeps a position per window.
#include <gtest/gtest.h>

#include <map>

#include "access/browser_window.h"
#include "access/converter.h"
#include "access/file_type.h"
#include "access/load_hooks.h"
#include "access/present.h"
#include "access/url.h"
#include "access/window_load.h"
#include "core/preferences.h"
#include "document/view_hooks.h"
#include "document/window_store.h"
#include "nav_fixture.h"

namespace kv {
namespace {

using test::kNavTestNow;

// The view: a scroll position per window, moved by the test as a user would.
class FakeView final : public ViewHooks {
 public:
  ScrollPosition Scroll(BrowserWindow* window) override { return positions[window]; }
  void SetScroll(BrowserWindow* window, ScrollPosition position) override {
    positions[window] = position;
  }
  std::map<BrowserWindow*, ScrollPosition> positions;
};

// The program's load hooks pass the end of a load on to the window history.
class PassOnLoadEnd final : public LoadHooks {
 public:
  void LoadEnded(BrowserWindow* window) override { WindowHistory_LoadEnded(window); }
};

class WindowHistoryTest : public test::WindowNavTest {
 protected:
  WindowHistoryTest() {
    View_SetHooks(&view);
    Load_SetHooks(&load_hooks);
    window = Window_Create();
    for (const char* page : {"a", "b", "c"}) {
      test::WriteFile(Path(std::string(page) + ".htm"),
                      std::string("<title>") + page + "</title><p>page " + page);
    }
  }
  ~WindowHistoryTest() override {
    Window_DestroyAll();
    View_SetHooks(nullptr);
    Load_SetHooks(nullptr);
  }

  std::string Url(const char* page) { return Url_FromLocalFile(Path(std::string(page) + ".htm")); }
  void Visit(const char* page) {
    LoadUrlOptions options;
    options.record = true;
    Window_LoadUrl(window, Url(page), std::move(options));
    RunUntilIdle();
  }
  // The page shown, and where the view stands.
  std::string Shown() {
    DocumentStore& store = Window_Documents(window);
    Document* shown = store.Current();
    std::string url = shown ? store.Url(*shown) : "none";
    std::string page = url.substr(url.size() - 5, 1);
    const ScrollPosition p = view.positions[window];
    return page + "@" + std::to_string(p.x) + "," + std::to_string(p.y);
  }
  void ScrollTo(int y) { view.positions[window] = {0, y}; }

  FakeView view;
  PassOnLoadEnd load_hooks;
  BrowserWindow* window = nullptr;
};

TEST_F(WindowHistoryTest, RecordDropsTheEntriesAheadAndNeverRepeatsTheEntryShown) {
  auto urls = [&] {
    std::string out;
    for (const WindowHistoryEntry& e : window->history)
      out += e.url + " ";
    return out + "index " + std::to_string(window->history_index);
  };
  for (const char* url : {"u1", "u2", "u3"})
    WindowHistory_Record(window, url);
  EXPECT_EQ(urls(), "u3 u2 u1 index 0");
  WindowHistory_Record(window, "u3");
  EXPECT_EQ(urls(), "u3 u2 u1 index 0") << "the page shown again adds nothing";
  WindowHistory_Record(window, "U3");
  EXPECT_EQ(urls(), "U3 u3 u2 u1 index 0") << "letter case matters";

  window->history_index = 3;
  WindowHistory_Record(window, "new");
  EXPECT_EQ(urls(), "new u1 index 0") << "a new load after Back drops what was ahead";
  EXPECT_TRUE(WindowHistory_CanGoBack(window));
  EXPECT_FALSE(WindowHistory_CanGoForward(window));
}

TEST_F(WindowHistoryTest, BackAndForwardPutEachEntrysScrollPositionBack) {
  Visit("a");
  ScrollTo(100);
  Visit("b");
  EXPECT_EQ(Shown(), "b@0,0");
  ScrollTo(200);
  Visit("c");
  ScrollTo(300);

  ASSERT_EQ(WindowHistory_Back(window), 0);
  EXPECT_FALSE(Async_AnyThreads()) << "shown again from the window's cache";
  EXPECT_EQ(Shown(), "b@0,200");
  ScrollTo(250);
  ASSERT_EQ(WindowHistory_Back(window), 0);
  EXPECT_EQ(Shown(), "a@0,100");
  EXPECT_FALSE(WindowHistory_CanGoBack(window));
  EXPECT_EQ(WindowHistory_Back(window), -1);

  ASSERT_EQ(WindowHistory_Forward(window), 0);
  EXPECT_EQ(Shown(), "b@0,250") << "the position it was left at by Back";
  ASSERT_EQ(WindowHistory_Forward(window), 0);
  EXPECT_EQ(Shown(), "c@0,300");
  EXPECT_EQ(WindowHistory_Forward(window), -1);
}

TEST_F(WindowHistoryTest, APositionComesBackAfterTheDocumentIsLoadedAnew) {
  Prefs().document_cache_number = 1;  // a new page evicts all but the page shown
  Visit("a");
  ScrollTo(120);
  Visit("b");
  ScrollTo(40);
  Visit("c");
  ASSERT_EQ(WindowHistory_Back(window), 0);
  EXPECT_EQ(Shown(), "b@0,40");
  ASSERT_EQ(WindowHistory_Back(window), 0);
  EXPECT_TRUE(Async_AnyThreads()) << "a was evicted and loads again";
  RunUntilIdle();
  EXPECT_EQ(Shown(), "a@0,120");

  ScrollTo(130);
  ASSERT_EQ(WindowHistory_Reload(window), 0);
  ScrollTo(0);  // the view starts at the top of the reloaded page
  RunUntilIdle();
  EXPECT_EQ(Shown(), "a@0,130") << "a reload keeps the position";

  // A link followed before the load of Back ends wins: its page shows from the top.
  ASSERT_EQ(WindowHistory_Forward(window), 0);
  Visit("c");
  EXPECT_EQ(Shown(), "c@0,0");
}

}  // namespace
}  // namespace kv
