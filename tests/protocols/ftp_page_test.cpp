// The pages the proxy server writes for directories: the head with its "Up to"
// link, the sorted and bounded name list, and markup that outside bytes cannot
// change.
#include <gtest/gtest.h>

#include "protocols/dir_page.h"
#include "protocols/ftp_listing.h"
#include "protocols/html_page.h"

namespace kv {
namespace {

std::string Head(std::string_view url) {
  std::string page = DirPage_Begin(url).Finish();
  // Only what the writer adds between the body's start and end.
  std::size_t body = page.find("<BODY>\n") + 7;
  return page.substr(body, page.rfind("</BODY>") - body);
}

TEST(DirPageTest, TheHeadNamesTheDirectoryAndLinksUp) {
  struct Case {
    const char* url;
    const char* title;
    const char* body;
  };
  const Case cases[] = {
      {"ftp://h/pub/docs", "docs directory",
       "<H1>docs</H1><A HREF=\"docs/..\" NAME=\"\">Up to pub</A>"},
      {"ftp://h/docs", "docs directory", "<H1>docs</H1><A HREF=\"docs/../\" NAME=\"\">Up to /</A>"},
      {"ftp://h/", "Welcome", "<H1>Welcome</H1>"},
      // The link keeps the segment as the URL has it; only the text is unescaped.
      {"ftp://h/my%20files/C%23", "C# directory",
       "<H1>C#</H1><A HREF=\"C%23/..\" NAME=\"\">Up to my files</A>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Head(c.url), c.body) << c.url;
    EXPECT_NE(DirPage_Begin(c.url).Finish().find(std::string("<TITLE>") + c.title + "</TITLE>"),
              std::string::npos)
        << c.url;
  }
}

TEST(FtpListingTest, NamesAreSortedWithoutRegardToCaseAndBounded) {
  const std::string input = "b.txt\r\nA.txt\nlower\r\r\n" +
                            std::string(kFtpListingLineMax + 1, 'x') +
                            "\r\na.txt\r\nlast-without-end";
  for (bool bytewise : {false, true}) {
    FtpListing listing;
    if (bytewise) {
      for (char c : input)
        listing.Feed(std::string_view(&c, 1));
    } else {
      listing.Feed(input);
    }
    listing.Finish();
    // Equal names keep the order they came in; the overlong line is skipped whole.
    EXPECT_EQ(listing.Sorted(),
              (std::vector<std::string>{"A.txt", "a.txt", "b.txt", "last-without-end", "lower"}))
        << (bytewise ? "byte by byte" : "whole");
    EXPECT_FALSE(listing.cut());
  }

  FtpListing many;
  std::string names;
  for (std::size_t i = 0; i <= kFtpListingNamesMax; ++i)
    names += "n" + std::to_string(i) + "\n";
  many.Feed(names);
  many.Finish();
  EXPECT_EQ(many.size(), kFtpListingNamesMax);
  EXPECT_TRUE(many.cut());
}

TEST(FtpListingTest, ThePageLinksEachNameBelowTheDirectory) {
  FtpListing listing;
  listing.Feed("read me.txt\r\nsub\r\n..\r\n<b>&\r\n");
  listing.Finish();
  EXPECT_EQ(FtpListing_Page("ftp://h/pub/docs", listing),
            "<HTML><HEAD><TITLE>docs directory</TITLE></HEAD>\n<BODY>\n"
            "<H1>docs</H1><A HREF=\"docs/..\" NAME=\"\">Up to pub</A>"
            "<DIR>"
            "<LI><A HREF=\"docs/../\">..</A>\n"
            "<LI><A HREF=\"docs/%3Cb%3E%26\">&lt;b&gt;&amp;</A>\n"
            "<LI><A HREF=\"docs/read%20me.txt\">read me.txt</A>\n"
            "<LI><A HREF=\"docs/sub\">sub</A>\n"
            "</DIR></BODY></HTML>\n");
  // At the root the links are absolute paths on the same server.
  EXPECT_NE(FtpListing_Page("ftp://h/", listing).find("<A HREF=\"/sub\">sub</A>"),
            std::string::npos);
}

TEST(HtmlPageTest, MarkupBytesBecomeEntitiesButJapaneseStaysAsItCame) {
  HtmlPage page("a<b");
  page.Text("x & y");
  // Shift-JIS and EUC pass through untouched (their bytes never look like markup).
  page.Text("\x83\x65\x83\x58\x83\x67 \xa5\xc6\xa5\xb9\xa5\xc8");
  // Inside a JIS run '<', '&' and '"' are halves of characters; a run left open is
  // closed before the next tag.
  page.Link("x?a=\"1\"", "\x1b$B<&\x1b(B<", "\x1b$B\"<");
  EXPECT_EQ(page.Finish(),
            "<HTML><HEAD><TITLE>a&lt;b</TITLE></HEAD>\n<BODY>\n"
            "x &amp; y\x83\x65\x83\x58\x83\x67 \xa5\xc6\xa5\xb9\xa5\xc8"
            "<A HREF=\"x?a=&quot;1&quot;\" TITLE=\"\x1b$B\"<\x1b(B\">\x1b$B<&\x1b(B&lt;</A>"
            "</BODY></HTML>\n");
}

}  // namespace
}  // namespace kv
