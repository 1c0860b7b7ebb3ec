// The document model: growth of the pool and the element array, the copy made
// for printing, the window's document cache, showing and hiding, names, images
// still missing, and the visited-link test.
#include "document/document.h"

#include <gtest/gtest.h>

#include "build_support.h"
#include "core/preferences.h"
#include "document/doc_builder.h"
#include "document/document_dump.h"
#include "document/window_documents.h"
#include "support/prefs_guard.h"

namespace kv {
namespace {

using test::Harness;

// Tests change Prefs() directly; prefs_ is held for the whole of each test.
class DocumentTest : public ::testing::Test {
 protected:
  // A complete document for `url` in the harness's window, built from `html`.
  Document* Page(Harness& h, const std::string& url, std::string_view html = "<P>text") {
    return h.Html(html, test::Cuts::kWhole, url);
  }

  test::PrefsGuard prefs_;
};

TEST_F(DocumentTest, ArrayAndPoolGrowByDoublingAndKeepEveryLinkAndOffset) {
  Harness h;
  test::TestLoad load;
  auto b = Builder_Create(h.view, *load.request, false);
  ASSERT_TRUE(b);
  Document& d = *b->document;
  // A new builder starts with room for 1024 elements and 8192 bytes of pool.
  EXPECT_EQ(d.elements.capacity(), 1024u);
  EXPECT_EQ(d.pool.capacity(), 8192u);
  // 1025 elements, 9000 bytes of text.
  for (int i = 0; i < 1025; ++i) {
    // 513 strings of 12 bytes and 512 of 4 come to 8204 bytes, just past the pool's 8192; the bold
    // change between them makes each string its own element.
    Builder_AddString(*b, std::string(i % 2 ? 4 : 12, static_cast<char>('a' + i % 26)));
    Builder_FormatOn(*b, FORMAT_BOLD);
  }
  ASSERT_EQ(d.elements.size(), 1025u);
  // The 1025th element doubles the array from 1024 to 2048, and the pool doubles likewise to
  // 16384.
  EXPECT_EQ(d.elements.capacity(), 2048u);
  EXPECT_EQ(d.pool.capacity(), 16384u);
  int index = 0;
  // Walking the next links from element 0 checks both that the chain follows insertion order and
  // that every offset still reads its text after the pool moved.
  for (int i = 0; i < 1025; ++i) {
    ASSERT_GE(index, 0);
    const Element& e = d.elements[static_cast<std::size_t>(index)];
    EXPECT_EQ(Document_Text(d, e), std::string(i % 2 ? 4 : 12, static_cast<char>('a' + i % 26)));
    index = e.next;
  }
  EXPECT_EQ(index, -1);
  // last_element is the index of the last element, one less than the count.
  EXPECT_EQ(d.last_element, 1024);
}

TEST_F(DocumentTest, ACopyForPrintingOutlivesTheGrowthAndTheEndOfItsOriginal) {
  Harness h;
  Document* original = Page(h, std::string(test::kPageUrl), "<TITLE>T</TITLE><IMG SRC=i.gif>text");
  ASSERT_TRUE(original);
  const std::string dump = Document_Dump(*original);
  std::unique_ptr<Document> copy = Document_Copy(*original);
  ASSERT_TRUE(copy);
  // The copy's array is sized to its length plus a quarter, e.g. 8 elements give room for 10.
  EXPECT_EQ(copy->elements.capacity(), original->elements.size() + original->elements.size() / 4);
  // A copy has no layout lines and no selection (-1) but stays complete.
  EXPECT_EQ(copy->lines.size(), 0u);
  EXPECT_EQ(copy->selection_start.element, -1);
  EXPECT_TRUE(copy->complete);
  // A weak pointer is taken before the hooks drop theirs, so only the documents keep the image
  // alive.
  const std::weak_ptr<test::FakeImage> image = h.hooks.images.begin()->second;
  h.hooks.images.clear();

  // The original grows past its pool's capacity, then is freed.
  Document_AppendText(*original, std::string(100000, 'x'));
  DocCache_FreeAll(h.view);
  EXPECT_EQ(Document_Dump(*copy), dump);
  EXPECT_EQ(copy->title, "T");
  EXPECT_FALSE(image.expired()) << "the copy holds its own reference";
  copy.reset();
  EXPECT_TRUE(image.expired()) << "the last reference went with the copy";
}

TEST_F(DocumentTest, TheCacheEvictsTheOldestDocumentNoWindowShows) {
  Prefs().document_cache_number = 3;
  Harness h;
  for (int i = 1; i <= 4; ++i)
    Page(h, "http://example.org/" + std::to_string(i));
  // The fourth evicted the first; the fourth is shown.
  ASSERT_EQ(h.view.cache.entries.size(), 3u);
  // The oldest entry is at the front; after eviction the order is 2, 3, 4.
  EXPECT_EQ(h.view.cache.entries[0].url, "http://example.org/2");
  EXPECT_FALSE(DocCache_Find(h.view, "http://example.org/1"));

  // Going back to 2 makes it the newest: the next eviction takes 3.
  Document* two = DocCache_Find(h.view, "http://example.org/2");
  Document_Attach(*two, h.view);
  // Attaching 2 shows it instead of 4, and moving it to the end makes the order 3, 4, 2, so 3 is
  // the oldest one not shown when 5 arrives.
  DocCache_MoveToEnd(h.view, two, "http://example.org/2");
  Page(h, "http://example.org/5");
  ASSERT_EQ(h.view.cache.entries.size(), 3u);
  EXPECT_FALSE(DocCache_Find(h.view, "http://example.org/3"));
  EXPECT_TRUE(DocCache_Find(h.view, "http://example.org/2"));
}

TEST_F(DocumentTest, WhenEveryCachedDocumentIsShownNoneIsEvicted) {
  Prefs().document_cache_number = 1;
  Harness h;
  Page(h, "http://example.org/a");
  // a is still shown while b is added: the cache grows past its size.
  Page(h, "http://example.org/b");
  EXPECT_EQ(h.view.cache.entries.size(), 2u);
  // When c comes, a is hidden and goes; b is shown and stays.
  Page(h, "http://example.org/c");
  ASSERT_EQ(h.view.cache.entries.size(), 2u);
  // The surviving entries keep their insertion order, oldest first.
  EXPECT_EQ(h.view.cache.entries[0].url, "http://example.org/b");
  EXPECT_EQ(h.view.cache.entries[1].url, "http://example.org/c");
}

TEST_F(DocumentTest, ADocumentCachedAgainUnderItsUrlReplacesTheOldOne) {
  Harness h;
  Document* first = Page(h, "http://example.org/same", "first");
  ASSERT_TRUE(first);
  Page(h, "http://example.org/other");
  Page(h, "http://example.org/same", "second");
  // Caching "same" again leaves two entries, the new one moved to the end.
  ASSERT_EQ(h.view.cache.entries.size(), 2u);
  EXPECT_EQ(h.view.cache.entries[1].url, "http://example.org/same");
  const Document* cached = DocCache_Find(h.view, "http://example.org/same");
  ASSERT_TRUE(cached);
  EXPECT_EQ(Document_Text(*cached, cached->elements[0]), "second");
}

TEST_F(DocumentTest, HidingKeepsACompleteDocumentWithItsScrollPositionAndFreesAnIncompleteOne) {
  Harness h;
  Document* page = Page(h, "http://example.org/a");
  // The scroll hook will report 3,40 when the page is hidden by the new build.
  h.hooks.scroll = {3, 40};
  test::TestLoad load("http://example.org/b");
  auto building = Builder_Create(h.view, *load.request, false);  // never finished
  ASSERT_TRUE(building);
  // Starting another build hid the page: it saved scroll y 40 and no window shows it.
  EXPECT_EQ(page->saved_scroll_y, 40);
  EXPECT_EQ(page->windows_showing, 0);
  h.hooks.log.clear();
  Document_Attach(*page, h.view);
  // The calls come in this order: the incomplete build is hidden first, then the page's scroll is
  // restored, its title set ("-": the page has none) and its controls shown.
  EXPECT_EQ(h.hooks.Calls(),
            "controls hidden\n"  // the incomplete one, hidden and freed
            "scroll to 3,40\n"
            "title -\n"
            "controls shown\n");
  EXPECT_EQ(h.view.current, page);
  // The incomplete document was freed, not cached.
  EXPECT_FALSE(DocCache_Find(h.view, "http://example.org/b"));
}

TEST_F(DocumentTest, NamesAreFoundExactlyInChainOrder) {
  Harness h;
  Document* d = Page(h, std::string(test::kPageUrl),
                     "<A NAME=Top>a</A><A NAME=top>b</A><A NAME=topper>c</A><A NAME=top>d</A>");
  ASSERT_TRUE(d);
  // Names compare exactly: "top" first matches element 1, "Top" matches only element 0, and the
  // prefix "to" matches nothing.
  EXPECT_EQ(Document_FindName(*d, "top"), 1);
  EXPECT_EQ(Document_FindName(*d, "Top"), 0);
  EXPECT_EQ(Document_FindName(*d, "to"), -1);
  EXPECT_EQ(Document_FindName(*d, "missing"), -1);
  // Chain order, not array order: put element 3 before element 1.
  d->elements[0].next = 3;
  d->elements[3].next = 1;
  d->elements[2].next = 4;
  EXPECT_EQ(Document_FindName(*d, "top"), 3);
}

TEST_F(DocumentTest, ImagesArePendingWhileOneIsMissing) {
  Harness h;
  Document* d = Page(h, std::string(test::kPageUrl), "<IMG SRC=a.gif><IMG SRC=b.gif>");
  ASSERT_TRUE(d);
  // Pending stays true until the last missing image is present.
  EXPECT_TRUE(Document_ImagesPending(*d));
  h.hooks.images["http://example.org/dir/a.gif"]->missing = false;
  EXPECT_TRUE(Document_ImagesPending(*d));
  h.hooks.images["http://example.org/dir/b.gif"]->missing = false;
  EXPECT_FALSE(Document_ImagesPending(*d));
}

TEST_F(DocumentTest, OnlyElementsWithSharedRecordsHaveASlotAndEachReadsItsOwn) {
  Harness h;
  Document* d = Page(h, std::string(test::kPageUrl), "a<IMG SRC=a.gif>b<IMG SRC=b.gif USEMAP=#m>c");
  ASSERT_TRUE(d);
  // Only the two images need a shared record; text elements keep slot 0.
  EXPECT_EQ(d->records.size(), 2u);
  std::string seen;
  for (const Element& e : d->elements) {
    if (e.type == EL_TEXT) {
      EXPECT_EQ(e.records, 0u) << Document_Text(*d, e);
    }
    if (e.type != EL_IMAGE) continue;
    ASSERT_TRUE(Document_ImageOf(*d, e));
    // The image with USEMAP carries LINK_CLIENT_MAP, which picks b.gif; the other must be a.gif.
    EXPECT_EQ(Document_ImageOf(*d, e),
              h.hooks.images
                  .at(e.link_flags & LINK_CLIENT_MAP ? "http://example.org/dir/b.gif"
                                                     : "http://example.org/dir/a.gif")
                  .get());
    seen += Document_MapOf(*d, e) ? "map " : "no-map ";
  }
  EXPECT_EQ(seen, "no-map map ");
  // An index one past the last element has no slot, so setting fails.
  EXPECT_FALSE(Document_SetImage(*d, static_cast<int>(d->elements.size()), nullptr))
      << "no element, no slot";
}

// A value in a tag is at most 1 KB, so a link of a page never comes near the
// limit; a caller that sets one directly is refused rather than cut short.
TEST_F(DocumentTest, StringsLongerThanAnElementCanNameAreRefusedNotCut) {
  Harness h;
  Document* d = Page(h, std::string(test::kPageUrl));
  ASSERT_TRUE(d);
  Element& e = d->elements.front();
  const std::string longest(kMaxLinkLength, 'a');
  const std::size_t pool = d->pool.size();
  // One byte over kMaxLinkLength is refused for both link and name without touching the pool.
  EXPECT_FALSE(Document_SetLink(*d, e, longest + "b"));
  EXPECT_FALSE(Document_SetName(*d, e, longest + "b"));
  EXPECT_EQ(d->pool.size(), pool) << "nothing appended";
  ASSERT_TRUE(Document_SetLink(*d, e, longest));
  EXPECT_TRUE(Document_Link(*d, e) == longest);
  ASSERT_TRUE(Document_SetName(*d, e, "n"));
  EXPECT_EQ(Document_Name(*d, e), "n");
}

TEST_F(DocumentTest, VisitedLinksByTheHorizonInWholeDays) {
  struct Case {
    const char* name;
    int horizon;
    std::int64_t visited_ago;  // seconds; -1: never
    const char* href;
    bool visited;
  };
  // The horizon is in whole days: 23 hours is within 1 day, 25 hours needs 2; horizon 0 marks
  // nothing, a fragment-only link counts as visited without history, and the history lookup drops
  // everything from the first #.
  const Case cases[] = {
      {"visited 23 hours ago, horizon 1", 1, 23 * 3600, "seen.html", true},
      {"visited 25 hours ago, horizon 1", 1, 25 * 3600, "seen.html", false},
      {"visited 25 hours ago, horizon 2", 2, 25 * 3600, "seen.html", true},
      {"horizon 0 marks nothing", 0, 0, "seen.html", false},
      {"never visited", 1, -1, "seen.html", false},
      {"a place in this document, never visited", 1, -1, "#here", true},
      {"a place in this document, horizon 0", 0, -1, "#here", false},
      {"the fragment is not looked up", 1, 0, "seen.html#part", true},
      {"a second # is part of the fragment", 1, 0, "seen.html#a#b", true},
  };
  for (const Case& c : cases) {
    Prefs().anchor_visitation_horizon = c.horizon;
    Harness h;
    if (c.visited_ago >= 0)
      h.hooks.visits["http://example.org/dir/seen.html"] = h.hooks.now - c.visited_ago;
    Document* d =
        Page(h, std::string(test::kPageUrl), std::string("<A HREF=\"") + c.href + "\">x</A>");
    ASSERT_TRUE(d) << c.name;
    const Element& link = d->elements[0];
    EXPECT_EQ(Document_IsVisited(*d, link), c.visited) << c.name;
    // The element's stored flag must agree with the query.
    EXPECT_EQ((link.link_flags & LINK_VISITED) != 0, c.visited) << c.name;
  }
}

TEST_F(DocumentTest, MarkingVisitedCatchesUpWithTheHistory) {
  Harness h;
  Document* d = Page(h, std::string(test::kPageUrl), "<A HREF=a.html>a</A> <A HREF=b.html>b</A>");
  ASSERT_TRUE(d);
  // The visit is recorded after the page was built, so only MarkVisited can add b's flag; a stays
  // unmarked.
  h.hooks.visits["http://example.org/dir/b.html"] = h.hooks.now;
  Document_MarkVisited(*d);
  EXPECT_EQ(test::Outline(*d),
            "TEXT Normal \"a\" link=\"http://example.org/dir/a.html\" | TEXT Normal \" \" | "
            "TEXT Normal \"b\" link=\"http://example.org/dir/b.html\" visited | END Normal");
}

}  // namespace
}  // namespace kv
