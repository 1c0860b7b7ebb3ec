// Gopher: unescaping and the selector line a request makes, selectors escaped into
// links, the menu line parser, the phone-book reader and the search pages.
#include <gtest/gtest.h>

#include "protocols/gopher_menu.h"
#include "protocols/gopher_request.h"

namespace kv {
namespace {

// Only '%' followed by two hex digits of either case is decoded; any other '%' stays, and '+'
// stays a plus. In "%%41" the first '%' is followed by "%4", so it is kept, and "%41" then becomes
// "A".
TEST(GopherRequestTest, UnescapingKeepsAPercentWithoutTwoHexDigits) {
  const std::pair<const char*, const char*> cases[] = {
      {"%41b", "Ab"}, {"%e9", "\xe9"}, {"%4", "%4"},   {"100%", "100%"},
      {"%zz", "%zz"}, {"%%41", "%A"},  {"a+b", "a+b"}, {"%4g1", "%4g1"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(Gopher_Unescape(in), out) << in;
}

// An empty path and "/" both mean type '1' with an empty selector, so the line is a bare CR LF. A
// CR, LF, NUL or tab anywhere in the unescaped selector or words refuses the request.
TEST(GopherRequestTest, TheSelectorLineOfEachAddress) {
  struct Case {
    const char* path;
    char type;
    std::string line;  // "" when the request asks for words; "refused" when refused
  };
  const Case cases[] = {
      {"", '1', "\r\n"},
      {"/", '1', "\r\n"},
      {"/0/readme.txt", '0', "/readme.txt\r\n"},
      {"/1/a%20b/%e3%81%82", '1', std::string("/a b/\xe3\x81\x82\r\n")},
      {"/1/100%", '1', "/100%\r\n"},
      {"/1/x?y+z", '1', "/x?y+z\r\n"},
      {"/7/find?a+b%26c", '7', "/find\ta b&c\r\n"},
      {"/7/find?%2B1%E6%97%A5", '7', "/find\t+1\xe6\x97\xa5\r\n"},
      {"/7/find", '7', ""},
      {"/7/find?", '7', ""},
      {"/2/ph?a+b", '2', "query a b\r\n"},
      {"/2/ph", '2', ""},
      {"/1/x%0D%0AQUIT", '1', "refused"},
      {"/0/x%0a", '0', "refused"},
      {"/0/x%00", '0', "refused"},
      {"/1/a%09b", '1', "refused"},
      {"/7/find?a%0D%0Ab", '7', "refused"},
      {"/7/find?a%09b", '7', "refused"},
  };
  for (const Case& c : cases) {
    GopherRequestResult r = Gopher_ParseRequest(c.path);
    if (c.line == "refused") {
      EXPECT_FALSE(r.request) << c.path;
      continue;
    }
    ASSERT_TRUE(r.request) << c.path << ": " << r.error;
    EXPECT_EQ(r.request->type, c.type) << c.path;
    // AsksForWords holds exactly when the expected line is empty: type 7 or 2 with no words,
    // including an empty query after '?'. For type 1, '?' and '+' stay in the selector.
    EXPECT_EQ(r.request->AsksForWords(), c.line.empty()) << c.path;
    if (!c.line.empty()) {
      EXPECT_EQ(r.request->line, c.line) << c.path;
    }
  }
}

// Escaping must round-trip through Gopher_ParseRequest. Space, '%', '?', '#', '+', '&' and bytes
// above 0x7f become lowercase hex escapes. A whole "." or ".." segment has its dots escaped so URL
// dot-segment removal cannot fold it, while "..x" is left alone.
TEST(GopherRequestTest, SelectorsAreEscapedToComeBackAsTheyWere) {
  const std::tuple<char, std::string, const char*> cases[] = {
      {'1', "/docs/a-b_c$.txt", "/docs/a-b_c$.txt"},
      {'0', "/read me", "/read%20me"},
      {'0', "\xe9\xa4\xa2%?#+&", "%e9%a4%a2%25%3f%23%2b%26"},
      {'1', "/../etc", "/%2e%2e/etc"},
      {'1', "/a/./b/..", "/a/%2e/b/%2e%2e"},
      {'1', "..x/..", "..x/%2e%2e"},
      {'1', "", ""},
  };
  for (const auto& [type, selector, escaped] : cases) {
    EXPECT_EQ(Gopher_EscapeSelector(type, selector), escaped) << selector;
    GopherRequestResult back = Gopher_ParseRequest(std::string("/") + type + escaped);
    ASSERT_TRUE(back.request) << selector;
    EXPECT_EQ(back.request->selector, selector) << "round trip of " << selector;
  }
}

// Feeds one CR LF-ended line and keeps only what lies between "<MENU>" and "</MENU>"; 6 is the
// length of "<MENU>".
std::string MenuLine(std::string_view line) {
  GopherMenu menu;
  std::string page = menu.Feed(std::string(line) + "\r\n");
  page += menu.Finish();
  std::size_t start = page.find("<MENU>") + 6;
  return page.substr(start, page.find("</MENU>") - start);
}

// A link is "//host:port/type/selector" with the selector escaped, and port 0 drops ":port". 'i'
// and '3' lines become plain text. Telnet types use the selector as login, and 'w' uses it as the
// URL. A line without a host field is written out raw. Texts are HTML-escaped, and the host is
// escaped too, with '/' as %2f.
TEST(GopherMenuTest, EachKindOfMenuLine) {
  struct Case {
    const char* name;
    std::string line;
    std::string html;
  };
  const Case cases[] = {
      {"a menu", "1Docs\t/docs\th\t70",
       "<LI>        <A HREF=\"//h:70/1/docs\" TITLE=\"Docs\">Docs</A>\n"},
      {"port 0 is dropped", "0Read me\t/read me.txt\th\t0",
       "<LI>        <A HREF=\"//h/0/read%20me.txt\" TITLE=\"Read me\">Read me</A>\n"},
      {"Gopher+ fields after the port are ignored", "9Bin\t/b.bin\th\t70\t+",
       "<LI>        <A HREF=\"//h:70/9/b.bin\" TITLE=\"Bin\">Bin</A>\n"},
      {"an information line", "iJust text\tfake\t(NULL)\t0", "<LI>        Just text\n"},
      {"the error host", "3Gone!\t\terror.host\t1", "<LI>        Gone!\n"},
      {"telnet with a login", "8Log in\tguest\tbbs.example\t23",
       "<LI>        <A HREF=\"telnet://guest@bbs.example:23/\" TITLE=\"Log in\">Log in</A>\n"},
      {"tn3270 without one", "TMainframe\t\tibm.example\t0",
       "<LI>        <A HREF=\"tn3270://ibm.example/\" TITLE=\"Mainframe\">Mainframe</A>\n"},
      {"a web link", "wWeb\thttp://x.example/", "<LI><A HREF=\"http://x.example/\">Web</A>\n"},
      {"no host field", "1Lost\t/lost", "<LI>1Lost\t/lost\n"},
      {"only a type", "1", "1\n"},
      {"markup in the texts", "1<b>&\t/a\"b\th\t70",
       "<LI>        <A HREF=\"//h:70/1/a%22b\" TITLE=\"&lt;b&gt;&amp;\">&lt;b&gt;&amp;</A>\n"},
      {"a host that is no host name", "1X\t/x\tev il/\t70",
       "<LI>        <A HREF=\"//ev%20il%2f:70/1/x\" TITLE=\"X\">X</A>\n"},
      {"Japanese text as it came, its selector escaped", "0\xc6\xfc\xcb\xdc\t/\xc6\xfc\th\t70",
       "<LI>        <A HREF=\"//h:70/0/%c6%fc\" TITLE=\"\xc6\xfc\xcb\xdc\">\xc6\xfc\xcb\xdc</A>\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MenuLine(c.line), c.html) << c.name;
}

// The menu mixes CR LF with a bare LF line end. The ".\r\n" line ends the menu, so the line after
// it is dropped. Feeding it byte by byte must give the same page as a single Feed.
TEST(GopherMenuTest, AMenuEndsAtItsDotLineAndReadsAlikeInAnyPieces) {
  const std::string menu =
      "iWelcome\tfake\t(NULL)\t0\r\n1Docs\t/docs\th\t70\n.\r\n1After the end\t/x\th\t70\r\n";
  GopherMenu whole;
  std::string expected = whole.Feed(menu);
  expected += whole.Finish();
  EXPECT_EQ(expected,
            "<HTML><HEAD></HEAD>\n<BODY>\nSelect one of:\n\n<MENU>"
            "<LI>        Welcome\n"
            "<LI>        <A HREF=\"//h:70/1/docs\" TITLE=\"Docs\">Docs</A>\n"
            "</MENU></BODY></HTML>\n");
  GopherMenu bytewise;
  std::string page;
  for (char c : menu)
    page += bytewise.Feed(std::string_view(&c, 1));
  EXPECT_EQ(page + bytewise.Finish(), expected);

  // A line keeps its first 1,023 bytes.
  GopherMenu long_line;
  std::string text = long_line.Feed("i" + std::string(2000, 'x') + "\tf\th\t0\r\n");
  text += long_line.Finish();
  // Together these bound the kept text: a run of kGopherLineMax - 1 'x's ended by the page's
  // newline appears, and no run of kGopherLineMax does, out of the 2000 sent.
  EXPECT_NE(text.find(std::string(kGopherLineMax - 1, 'x') + "\n"), std::string::npos);
  EXPECT_EQ(text.find(std::string(kGopherLineMax, 'x')), std::string::npos);
}

// The first line of each entry number becomes that entry's heading, and later lines with the same
// number go into its PRE block. "-200", "-200:1" and "-" are skipped. "200:Ok." ends the results,
// so entry 3 after it never shows.
TEST(GopherCsoTest, EntriesHeadedShortAndColonlessLinesSkipped) {
  GopherCso cso;
  std::string page = cso.Feed(
      "102:There were 2 matches to your request.\r\n"
      "-200:1:name: Alice Smith\r\n"
      "-200:1:phone: 555-0100\r\n"
      "-200\r\n"
      "-200:1\r\n"
      "-\r\n"
      "-200:2:name: Bob Jones\r\n"
      "200:Ok.\r\n"
      "-200:3:name: After the end\r\n");
  page += cso.Finish();
  EXPECT_EQ(page,
            "<HTML><HEAD></HEAD>\n<BODY>\n<H1>CSO Search Results</H1><PRE></PRE>"
            "<H2>name: Alice Smith</H2><PRE>phone: 555-0100\n</PRE>"
            "<H2>name: Bob Jones</H2><PRE>\n</PRE>\n</BODY></HTML>\n");

  // A 5xx line's text after its code becomes a heading, and the too-short "5" line is skipped. A
  // bare "501" has no text, so no heading appears at all.
  GopherCso refused;
  std::string complaint = refused.Feed("501:No matches to your query.\r\n5\r\n");
  complaint += refused.Finish();
  EXPECT_NE(complaint.find("<H2>No matches to your query.</H2>"), std::string::npos);
  GopherCso too_short;
  std::string nothing = too_short.Feed("501\r\n");
  nothing += too_short.Finish();
  EXPECT_EQ(nothing.find("<H2>"), std::string::npos);
}

// The URL is used in both the title and the H1, followed by " index". A true second argument
// switches the page to the CSO wording.
TEST(GopherSearchPageTest, APageThatAsksForWords) {
  EXPECT_EQ(Gopher_SearchPage("gopher://h/7/find", false),
            "<HTML><HEAD><TITLE>gopher://h/7/find index</TITLE></HEAD>\n<BODY>\n"
            "<H1>gopher://h/7/find index</H1><ISINDEX>\n"
            "This is a searchable Gopher index. Please enter keywords to search for.\n"
            "</BODY></HTML>\n");
  EXPECT_NE(Gopher_SearchPage("gopher://h/2/ph", true).find("searchable index of a CSO database"),
            std::string::npos);
}

}  // namespace
}  // namespace kv
