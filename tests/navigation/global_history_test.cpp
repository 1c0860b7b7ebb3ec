// The global history table and the visited test it answers.
#include <gtest/gtest.h>

#include "access/browser_window.h"
#include "access/converter.h"
#include "access/file_type.h"
#include "access/present.h"
#include "access/url_record.h"
#include "core/preferences.h"
#include "document/document.h"
#include "document/history_hooks.h"
#include "document/window_store.h"
#include "nav_fixture.h"

namespace kv {
namespace {

using test::kNavTestNow;

// VisitedLinkTest needs the window fixture, which installs the document store and the HTML
// presenter, so that a streamed page becomes a document with link elements.
class GlobalHistoryTest : public test::NavTest {};
class VisitedLinkTest : public test::WindowNavTest {};

std::string Listed() {
  std::string out;
  for (int i = 0; i < GlobalHistory_Count(); ++i) {
    const GlobalHistoryEntry* e = GlobalHistory_Get(i);
    out += e->url + "=" + e->title + "@" + std::to_string(e->time) + ";";
  }
  return out;
}

TEST_F(GlobalHistoryTest, VisitsAreKeptOncePerUrlWithTheirTitleCleaned) {
  struct Row {
    const char* name;
    std::string_view url;
    std::optional<std::string_view> title;
    std::string table;
  } rows[] = {
      {"leading spaces and the final line feed go", "http://h/a", "  News\n", "http://h/a=News@1;"},
      {"a title of only spaces is the URL", "http://h/b", "   ", "http://h/b=http://h/b@1;"},
      {"no title is the URL", "http://h/c", std::nullopt, "http://h/c=http://h/c@1;"},
      {"the scan stops at a double-byte character", "http://h/d", "\x81\x40 x",
       "http://h/d=\x81\x40 x@1;"},
      {"no password is kept", "ftp://me:pw@h/f", "F", "ftp://me@h/f=F@1;"},
  };
  for (const Row& row : rows) {
    // Cleared for each row so the table holds only the one entry under test.
    GlobalHistory_Clear();
    GlobalHistory_Record(row.url, row.title, 1);
    EXPECT_EQ(Listed(), row.table) << row.name;
  }

  GlobalHistory_Clear();
  GlobalHistory_Record("http://h/a", "A", 1);
  GlobalHistory_Record("http://h/b", "B", 2);
  GlobalHistory_Record("http://h/A", "upper", 3);
  GlobalHistory_Record("http://h/a", "A again", 4);
  EXPECT_EQ(Listed(), "http://h/b=B@2;http://h/A=upper@3;http://h/a=A again@4;")
      << "a new visit moves its URL to the end; case matters";
  // Merging a URL already present leaves its title and time as they were, while a URL not yet
  // present is appended with the merged title and time.
  GlobalHistory_Merge("http://h/b", "older from the file", 1);
  GlobalHistory_Merge("http://h/new", "from the file", 9);
  EXPECT_EQ(Listed(),
            "http://h/b=B@2;http://h/A=upper@3;http://h/a=A again@4;http://h/new=from the file@9;");
  // Sorting puts the largest time first, so the time-9 entry moves from the end to index 0.
  GlobalHistory_Sort();
  EXPECT_EQ(GlobalHistory_Get(0)->url, "http://h/new");
  GlobalHistory_Remove(0);
  // LastVisit gives an empty optional once a URL is no longer listed, and its stored time while it
  // is.
  EXPECT_FALSE(GlobalHistory_LastVisit("http://h/new"));
  EXPECT_EQ(GlobalHistory_LastVisit("http://h/b"), 2);
}

// A window's document marks its links visited from the global history, through the
// document model's hooks.
TEST_F(VisitedLinkTest, ALinkIsVisitedAfterAVisitUntilTheHorizonPasses) {
  BrowserWindow* window = Window_Create();
  auto url = UrlRecord_New("http://h/page.htm");
  auto request = LoadRequest_New();
  request->url = url.get();
  StreamPtr stream = Format_BuildStream(window, Format_Atom("text/html"), request.get());
  ASSERT_TRUE(stream);
  stream->PutBlock("<a href=\"http://h/seen#part\">seen</a> <a href=\"http://u:pw@h/x\">x</a>");
  Stream_Finish(std::move(stream));
  Document* document = Window_Documents(window).Current();
  ASSERT_NE(document, nullptr);
  // Returns the n-th element flagged as a link, counting from zero; with fewer links it falls back
  // to the first element.
  auto link = [&](int n) -> const Element& {
    int found = 0;
    for (const Element& e : document->elements)
      if ((e.link_flags & LINK_IS_LINK) && found++ == n) return e;
    return document->elements.front();
  };
  Prefs().anchor_visitation_horizon = 2;
  EXPECT_FALSE(Document_IsVisited(*document, link(0)));

  HistoryHooks& hooks = History_Hooks();
  // Recorded without the fragment and one day old; the link to #part is still marked visited, so
  // the match ignores the fragment.
  hooks.RecordVisit("http://h/seen", std::nullopt, hooks.Now() - 86400);
  hooks.RecordVisit("http://u:other@h/x", std::nullopt, hooks.Now());
  Window_Documents(window).MarkVisited(*document);
  EXPECT_TRUE(link(0).link_flags & LINK_VISITED);
  EXPECT_TRUE(link(1).link_flags & LINK_VISITED) << "passwords are not part of the place";
  // Re-recording replaces the visit's time with one two whole days before the fixed clock, so the
  // same link stops counting as visited under a horizon of 2.
  GlobalHistory_Record("http://h/seen", std::nullopt, kNavTestNow - 2 * 86400);
  EXPECT_FALSE(Document_IsVisited(*document, link(0))) << "two whole days is past the horizon";
}

}  // namespace
}  // namespace kv
