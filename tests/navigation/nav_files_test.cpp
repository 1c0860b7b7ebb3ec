// The two files: what is written reads back unchanged, however hostile the titles
// and URLs; the layout other browsers and people read; files of older versions and
// by hand; any file name.
#include <gtest/gtest.h>

#include "core/preferences.h"
#include "nav_fixture.h"
#include "platform/text_codec.h"

namespace kv {
namespace {

using test::kNavTestNow;

// One hostile case: a label for failure messages, plus a title and a URL that would change the
// file's markup if written unescaped.
struct Hostile {
  const char* name;
  std::string title;
  std::string url;
};

// The cases cover markup and entity-like text, a title with line ends that imitates a whole entry,
// quotes that would end an attribute, two-byte text, an escape byte and very long values.
std::vector<Hostile> HostileRows() {
  return {
      {"markup in the title", "<b>bold</b> & <i>x</i>", "http://h/markup"},
      {"a title that would forge an entry",
       "x</a><p>\r\n<a href=\"http://evil/\" name=\"1\">forged", "http://h/forge"},
      {"a heart", "<3 fans", "http://h/fans"},
      {"quotes in both", "He said \"hi\" & 'bye'", "http://h/q?a=\"x\"&b='y'"},
      {"entities as text", "&copy; &amp; &#65; &lt;", "http://h/s?x=1&copy=2&amp=3&#4"},
      {"a URL that would end its value", "t", "http://h/a\"><a href=\"http://evil/"},
      {"Japanese whose second bytes are backslashes", platform::Sjis("表示ソフト能力"),
       "http://h/" + platform::Sjis("表")},
      {"half-width katakana", platform::Sjis("ｶﾀｶﾅ ﾃｽﾄ"), "http://h/kana"},
      {"an escape byte", "a\x1B$Bb\x1B(B", "http://h/esc"},
      {"a 10 KB URL", "long",
       "http://h/" + std::string(10240, 'a') + "?q=" + std::string(100, 'z')},
      {"a title of 512 bytes", std::string(511, 'T') + "U", "http://h/t512"},
  };
}

// The parameter is the code_conversion preference, which is set before either file is read.
class NavRoundTripTest : public test::NavTest, public ::testing::WithParamInterface<int> {};
class NavFilesTest : public test::NavTest {};

// Under each conversion mode, every entry comes back byte for byte, in both files.
TEST_P(NavRoundTripTest, HostileTitlesAndUrlsReadBackUnchanged) {
  Prefs().code_conversion = GetParam();
  LoadHistory(Path("globhist.htm"));
  LoadHotlist(Path("hotlist.htm"));
  const std::vector<Hostile> rows = HostileRows();
  // Times start at 1001 and rise by one per row, so after sorting, row i sits at a known index and
  // has time 1001+i.
  std::int64_t time = 1000;
  for (const Hostile& row : rows) {
    GlobalHistory_Record(row.url, row.title, ++time);
    // The hotlist is written on each add, so only the history needs an explicit save.
    ASSERT_EQ(Hotlist_Add(row.title, row.url), HotlistResult::kDone) << row.name;
  }
  // Passing -1 saves with no expiry, so even these very old times are kept.
  ASSERT_EQ(GlobalHistory_Save(-1), 0);

  Nav_Reset();
  LoadHistory(Path("globhist.htm"));
  LoadHotlist(Path("hotlist.htm"));
  ASSERT_EQ(GlobalHistory_Count(), static_cast<int>(rows.size()));
  ASSERT_EQ(Hotlist_Count(), static_cast<int>(rows.size()));
  // Sorting puts the newest visit first, so row i is found at index size-1-i, while the hotlist
  // keeps the order of the adds.
  GlobalHistory_Sort();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Hostile& row = rows[i];
    // Kept titles have no line ends: the reader would make them spaces.
    std::string title = row.title;
    for (char& c : title)
      if (c == '\r' || c == '\n') c = ' ';
    const GlobalHistoryEntry* visit = GlobalHistory_Get(static_cast<int>(rows.size() - 1 - i));
    EXPECT_EQ(visit->url, row.url) << row.name;
    EXPECT_EQ(visit->title, title) << row.name;
    EXPECT_EQ(visit->time, 1001 + static_cast<std::int64_t>(i)) << row.name;
    const HotlistEntry* place = Hotlist_Get(static_cast<int>(i));
    EXPECT_EQ(place->url, row.url) << row.name;
    EXPECT_EQ(place->title, title) << row.name;
  }
  // No error report was made while reading or writing.
  EXPECT_TRUE(reports.empty());
}

INSTANTIATE_TEST_SUITE_P(ConversionModes, NavRoundTripTest, ::testing::Values(0, 1, 2));

TEST_F(NavFilesTest, TheFilesAreHtmlWithACharsetLineInTheirLayout) {
  LoadHistory(Path("globhist.htm"));
  LoadHotlist(Path("hotlist.htm"));
  // The ampersand and angle brackets of this title must come out as entities; the next visit has
  // no title, so its URL is written as the anchor text.
  GlobalHistory_Record("http://h/old", "Old & <new>", 100);
  GlobalHistory_Record("http://h/new", std::nullopt, 200);
  Hotlist_Add("First", "http://h/1");
  Hotlist_Add(std::nullopt, "http://user:secret@h/2");
  EXPECT_EQ(GlobalHistory_Save(-1), 0);
  // History is written newest first, with its time in the name attribute; hotlist anchors have no
  // name attribute, and every line ends in CR LF.
  EXPECT_EQ(test::ReadFile(Path("globhist.htm")),
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\r\n"
            "<title>Global History</title>\r\n"
            "\r\n"
            "<h1>Global History Page</h1>\r\n"
            "<a href=\"http://h/new\" name=\"200\">http://h/new</a><p>\r\n"
            "<a href=\"http://h/old\" name=\"100\">Old &amp; &lt;new&gt;</a><p>\r\n");
  EXPECT_EQ(test::ReadFile(Path("hotlist.htm")),
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\r\n"
            "<title>Hotlist</title>\r\n"
            "\r\n"
            "<h1>Hotlist Page</h1>\r\n"
            "<a href=\"http://h/1\">First</a><p>\r\n"
            "<a href=\"http://user@h/2\">http://user@h/2</a><p>\r\n")
      << "no password is kept, not even in the title made from the URL";
}

TEST_F(NavFilesTest, FilesOfOlderVersionsAndByHandAreRead) {
  // A hand-made file: upper-case tags, a second and older anchor for one URL, a relative href, an
  // anchor with no name, one with no href, and one with single-quoted and bare values and only
  // whitespace as its text.
  test::WriteFile(Path("globhist.htm"),
                  "<title>Global History</title>\r\n\r\n<h1>Global History Page</h1>\r\n"
                  "<A HREF=\"http://h/new\" NAME=\"200\">New</A><p>\r\n"
                  "<a href=\"http://h/new\" name=\"100\">Older copy</a><p>\r\n"
                  "<a href=\"rel.htm\" name=\"150\">Relative</a><p>\r\n"
                  "<a href=\"http://h/no-time\">No time</a><p>\r\n"
                  "<a name=\"x\">names no entry</a>\r\n"
                  "<a href='http://h/blank' name=7>   \r\n  </a>\r\n");
  LoadHistory(Path("globhist.htm"));
  GlobalHistory_Sort();
  std::string listed;
  for (int i = 0; i < GlobalHistory_Count(); ++i) {
    const GlobalHistoryEntry* e = GlobalHistory_Get(i);
    listed += e->url + " " + std::to_string(e->time) + " [" + e->title + "]\n";
  }
  EXPECT_EQ(listed,
            "http://h/new 200 [New]\n"
            "file://" +
                dir.path() +
                "/rel.htm 150 [Relative]\n"
                "http://h/blank 7 [http://h/blank]\n"
                "http://h/no-time 0 [No time]\n");

  // Lines end in LF only and the name has no .htm; here whitespace-only text drops the anchor,
  // unlike in history, and the tab and leading spaces of B's text are collapsed and trimmed.
  test::WriteFile(Path("hotlist"),
                  "<title>Hotlist</title>\n<h1>Hotlist Page</h1>\n"
                  "<a href=\"http://h/a\">First</a><p>\n"
                  "<a href=\"http://h/a\">Second</a><p>\n"
                  "<a href=\"http://h/empty\">  </a><p>\n"
                  "<a href=\"http://h/b\">  B\tb</a><p>\n");
  LoadHotlist(Path("hotlist"));
  ASSERT_EQ(Hotlist_Count(), 2) << "a name without .htm is read like any other";
  EXPECT_EQ(Hotlist_Get(0)->title, "First") << "of two anchors with one URL the first stays";
  EXPECT_EQ(Hotlist_Get(1)->title, "B b") << "an anchor with no text is dropped";
  EXPECT_EQ(Hotlist_FileState(), NavFileState::kRead);
}

TEST_F(NavFilesTest, ALeadByteWithoutItsPartnerCannotSwallowTheMarkupAfterIt) {
  LoadHotlist(Path("hotlist.htm"));
  // Both the title and the URL end on a lone lead byte, which on reading could pair with the
  // character after it and hide the end of the anchor.
  Hotlist_Add("cut \x81", "http://h/a\x81");
  Hotlist_Add("next", "http://h/next");
  Nav_Reset();
  LoadHotlist(Path("hotlist.htm"));
  ASSERT_EQ(Hotlist_Count(), 2);
  // The entry after it still reads whole; the lone byte comes back as ? in the title and
  // percent-escaped in the URL.
  EXPECT_EQ(Hotlist_Get(0)->title, "cut ?");
  EXPECT_EQ(Hotlist_Get(0)->url, "http://h/a%81");
  EXPECT_EQ(Hotlist_Get(1)->title, "next");
}

}  // namespace
}  // namespace kv
