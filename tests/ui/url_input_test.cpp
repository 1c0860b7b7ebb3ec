// What Enter in the URL field loads: the typed text cleaned, and where it goes.
#include "ui/url_input.h"

#include <gtest/gtest.h>

#include "access/url.h"
#include "navigation/nav_fixture.h"

namespace kv {
namespace {

TEST(UrlInputTest, TypedTextIsCleaned) {
  // Trailing spaces are trimmed but leading ones are kept. Blank or empty input gives no URL, and
  // input longer than kUrlFieldMax is cut to exactly that size.
  Preferences prefs;
  prefs.code_conversion = 0;
  const struct {
    std::string typed;
    const char* url;  // null: nothing to load
  } rows[] = {
      {"http://a/b.htm", "http://a/b.htm"},
      {"http://a/b.htm   ", "http://a/b.htm"},
      {"  http://a/b.htm", "  http://a/b.htm"},
      {"   ", nullptr},
      {"", nullptr},
      {std::string(1030, 'x'), nullptr},  // compared by size below
  };
  for (const auto& row : rows) {
    std::optional<std::string> url = UrlInput_Clean(row.typed, prefs);
    // value_or("") turns a missing result into size 0, so an oversized row that gives no URL fails
    // here too.
    if (row.typed.size() > kUrlFieldMax) {
      EXPECT_EQ(url.value_or("").size(), kUrlFieldMax) << "the field's limit";
    } else if (row.url == nullptr) {
      EXPECT_FALSE(url) << "'" << row.typed << "'";
    } else {
      EXPECT_EQ(url.value_or("(none)"), row.url) << "'" << row.typed << "'";
    }
  }
}

class UrlSubmitTest : public test::WindowNavTest {};

TEST_F(UrlSubmitTest, EnterLoadsAndShiftEnterOpensANewWindowWithTheReferrer) {
  test::WriteFile(Path("a.htm"), "<p>a");
  test::WriteFile(Path("b.htm"), "<p>b");
  const std::string a = Url_FromLocalFile(Path("a.htm"));
  const std::string b = Url_FromLocalFile(Path("b.htm"));
  BrowserWindow* window = Window_Create();
  std::vector<std::string> opened;
  // Records each new-window request as "url from referrer", or "from nowhere" when no referrer is
  // passed.
  UrlNewWindow new_window = [&](const std::string& url, const std::optional<std::string>& ref) {
    opened.push_back(url + " from " + ref.value_or("nowhere"));
  };

  // Blank input returns false and loads nothing. The next call's trailing space is trimmed, so a
  // loads and is recorded as the only history entry.
  EXPECT_FALSE(UrlInput_Submit(window, "  ", UrlEnter::kLoad, new_window));
  EXPECT_TRUE(UrlInput_Submit(window, a + " ", UrlEnter::kLoad, new_window));
  RunUntilIdle();
  DocumentStore& store = Window_Documents(window);
  ASSERT_NE(store.Current(), nullptr);
  EXPECT_EQ(store.Url(*store.Current()), a);
  EXPECT_EQ(window->history.size(), 1u) << "recorded";

  // Shift+Enter passes b with the current page a as its referrer, and this window's page stays
  // unchanged.
  EXPECT_TRUE(UrlInput_Submit(window, b, UrlEnter::kNewWindow, new_window));
  RunUntilIdle();
  EXPECT_EQ(opened, std::vector<std::string>{b + " from " + a});
  EXPECT_EQ(store.Url(*store.Current()), a) << "this window stays";

  // Ctrl+Enter fetches the URL for saving: the window keeps its page and history.
  EXPECT_TRUE(UrlInput_Submit(window, b, UrlEnter::kDownload, new_window));
  // Both the page and the single history entry from the first load are still in place.
  RunUntilIdle();
  EXPECT_EQ(store.Url(*store.Current()), a);
  EXPECT_EQ(window->history.size(), 1u);
}

}  // namespace
}  // namespace kv
