// Splitting, escaping, comparing, tokenising and showing URLs.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/url.h"
#include "platform/text_codec.h"

namespace kv {
namespace {

using platform::Sjis;
using Part = std::optional<std::string_view>;

TEST(UrlTest, SplitFindsEachPart) {
  struct Case {
    const char* url;
    Part access, host, absolute, relative, anchor;
  };
  const Case cases[] = {
      {"http://u@h:8/p/q?x#a#b", "http", "u@h:8", "p/q?x", {}, "a"},
      {"search?q=a:b", {}, {}, {}, "search?q=a:b", {}},
      {"news:comp.lang", "news", {}, {}, "comp.lang", {}},
      {"a:b:c/d:e", "a", {}, {}, "c/d:e", {}},
      {"http:x?a:b", "http", {}, {}, "x?a:b", {}},
      {"1ttp:x", {}, {}, {}, "1ttp:x", {}},
      {"/abs/p", {}, {}, "abs/p", {}, {}},
      {"file:///C|/x", "file", "", "C|/x", {}, {}},
      {"http://h", "http", "h", {}, {}, {}},
      {"http:", "http", {}, {}, {}, {}},
      {"#only", {}, {}, {}, {}, "only"},
      {"", {}, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    UrlParts p = Url_Split(c.url);
    EXPECT_EQ(p.access, c.access) << c.url;
    EXPECT_EQ(p.host, c.host) << c.url;
    EXPECT_EQ(p.absolute, c.absolute) << c.url;
    EXPECT_EQ(p.relative, c.relative) << c.url;
    EXPECT_EQ(p.anchor, c.anchor) << c.url;
  }
}

TEST(UrlTest, EscapeKeepsOnlyTheBytesOfItsClass) {
  struct Case {
    std::string in;
    int mask;
    char keep;
    std::string out;
  };
  const Case cases[] = {
      {"a b/c", ESC_PATH, 0, "a%20b/c"},       {"a b/c", ESC_XPALPHA, 0, "a%20b%2Fc"},
      {"x+y", ESC_XALPHA, 0, "x%2By"},         {"x+y", ESC_XPALPHA, 0, "x+y"},
      {"*-.@_Az9", ESC_XALPHA, 0, "*-.@_Az9"}, {"a:b?c", ESC_XALPHA, ':', "a:b%3Fc"},
      {"\x7f\t%", ESC_PATH, 0, "%7F%09%25"},   {Sjis("あ"), ESC_PATH, 0, "%82%A0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Url_Escape(c.in, c.mask, c.keep), c.out) << c.in << " mask " << c.mask;
  }
}

TEST(UrlTest, UnescapeDecodesOnlyWholeEscapes) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"%41%4a%", "AJ%"}, {"%4", "%4"},     {"%zz%4g", "%zz%4g"}, {"%%41", "%A"},
      {"100%", "100%"},   {"%2f%2F", "//"}, {"a%20b", "a b"},     {"%82%a0", Sjis("あ")},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(Url_Unescape(s), c.out) << c.in;
  }
  EXPECT_EQ(Url_HexValue('f'), 15);
  EXPECT_EQ(Url_HexValue('G'), -1);
}

TEST(UrlTest, FileNamesRefuseAnEscapedNul) {
  EXPECT_EQ(Url_UnescapeFileName("/a%20b"), std::optional<std::string>("/a b"));
  EXPECT_EQ(Url_UnescapeFileName("/etc/passwd%00.htm"), std::nullopt);
  EXPECT_EQ(Url_UnescapeFileName("/a%0"), std::optional<std::string>("/a%0"));
}

TEST(UrlTest, CompareFoldsToUpperCase) {
  EXPECT_EQ(Url_CompareNoCase("abc", "ABC"), 0);
  EXPECT_EQ(Url_CompareNoCase("a", "ab"), -1);
  EXPECT_EQ(Url_CompareNoCase("ab", "a"), 1);
  EXPECT_EQ(Url_CompareNoCase("a", "b"), 'A' - 'B');
  EXPECT_GT(Url_CompareNoCase("a_", "aB"), 0);  // '_' sorts after the upper-case letters
  EXPECT_EQ(Url_CompareNoCaseN("abc", "ABD", 2), 0);
  EXPECT_EQ(Url_CompareNoCaseN("ab", "abc", 3), -'c');
  EXPECT_EQ(Url_CompareNoCaseN("abC", "ab", 3), 'C');
}

TEST(UrlTest, NextFieldReadsWordsAndQuotedFields) {
  std::string_view cursor = "  a \"b c\\\"d\" e\t\"open";
  std::vector<std::string> fields;
  while (auto f = Url_NextField(cursor))
    fields.emplace_back(*f);
  EXPECT_EQ(fields, (std::vector<std::string>{"a", "b c\\\"d", "e", "open"}));
  EXPECT_TRUE(cursor.empty());

  cursor = "\"\" x";
  EXPECT_EQ(Url_NextField(cursor), Part(""));
  EXPECT_EQ(Url_NextField(cursor), Part("x"));
  EXPECT_EQ(Url_NextField(cursor), std::nullopt);
}

TEST(UrlTest, StripAndNormaliseCleanWhatTheUserTyped) {
  EXPECT_EQ(Url_Strip(" \t http://h \r\n"), "http://h");
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"HTTP://Host", "http://Host/"},
      {"FTP://h/X", "ftp://h/X"},
      {"http://h/p", "http://h/p"},
      {"Search?Q=A:b", "Search?Q=A:b"},  // not a scheme: left alone
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    Url_Normalise(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

TEST(UrlTest, LocalPathsBecomeFileUrls) {
  // 表 ends in the byte of '\' in Shift-JIS: it must survive as part of the character.
  std::string drive = "C:\\" + Sjis("表") + "\\x.htm";
  Url_FromLocalPath(drive);
  EXPECT_EQ(drive, "C|/" + Sjis("表") + "/x.htm");

  EXPECT_EQ(Url_FromLocalFile("/home/a b/#1?.htm"), "file:///home/a%20b/%231%3F.htm");
  EXPECT_EQ(Url_FromLocalFile("/tmp/a:b\\c"), "file:///tmp/a:b\\c");
  EXPECT_EQ(Url_FromLocalFile("C:\\dir\\f.htm"), "file:///C|/dir/f.htm");
  EXPECT_EQ(Url_FromLocalFile("/" + Sjis("表") + "/%"), "file:///" + Sjis("表") + "/%25");
  EXPECT_EQ(Url_Resolve(Url_FromLocalFile("/home/a/b.htm"), "", URL_PATH | URL_PUNCT),
            "/home/a/b.htm");
}

TEST(UrlTest, PasswordsAreMaskedWhereverAUrlIsShown) {
  struct Case {
    const char* url;
    const char* shown;
  };
  const Case cases[] = {
      {"ftp://user:secret@h/p", "ftp://user:****@h/p"},
      {"telnet://u:pw@h", "telnet://u:****@h"},
      {"http://user@h/", "http://user@h/"},
      {"http://h/a:b@c", "http://h/a:b@c"},
      {"http://h?a:b@c", "http://h?a:b@c"},
      {"URL:http://u:p@h/", "URL:http://u:****@h/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Url_ForDisplay(c.url), c.shown) << c.url;

  std::string long_one = "ftp://user:secret@host.example/" + std::string(60, 'x');
  EXPECT_EQ(Url_ShortForDisplay(long_one).find("secret"), std::string::npos);
  EXPECT_EQ(Url_ShortForDisplay("ftp://u:pw@h/"), "ftp://u:****@h/");
}

TEST(UrlTest, ShortFormKeepsHostAndTailInFortyEightBytes) {
  EXPECT_EQ(Url_ShortForDisplay("http://h/short"), "http://h/short");
  std::string exact(48, 'a');
  EXPECT_EQ(Url_ShortForDisplay(exact), exact);

  // 56 bytes: the first path segments go until the rest fits.
  EXPECT_EQ(Url_ShortForDisplay("http://host.example/first/second/third/fourth/fifth.html"),
            "http://host.example/.../third/fourth/fifth.html");
  // A host too long for that: the tail alone.
  std::string long_host = "http://" + std::string(50, 'h') + "/x";
  EXPECT_EQ(Url_ShortForDisplay(long_host), "..." + long_host.substr(long_host.size() - 45));

  // The tail never begins with the second byte of a double-byte character.
  std::string kana;
  for (int i = 0; i < 30; ++i)
    kana += Sjis("あ");
  std::string odd = "news:" + kana;  // the 45th byte from the end is a second byte
  EXPECT_EQ(Url_ShortForDisplay(odd), "..." + odd.substr(odd.size() - 44));
  std::string even = "news:" + kana.substr(2) + "z";
  EXPECT_EQ(Url_ShortForDisplay(even), "..." + even.substr(even.size() - 45));
}

}  // namespace
}  // namespace kv
