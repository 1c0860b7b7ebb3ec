// The home page URL and the conversion of Japanese characters in URLs.
#include "core/home_page.h"

#include <gtest/gtest.h>

#include "platform/text_codec.h"

namespace kv {
namespace {

// Builds preferences with only the home page and the conversion mode set, and passes a data
// directory ending in '/'.
std::string HomeUrl(const std::string& home, int conversion = 0) {
  Preferences prefs;
  prefs.home_page = home;
  prefs.code_conversion = conversion;
  return HomePage_Url(prefs, "/opt/kestravon/data/");
}

TEST(HomePageTest, UrlFromEachFormOfTheSetting) {
  std::string so = platform::Sjis("ソ");  // its second byte is the byte of '\'
  struct Case {
    const char* name;
    std::string home;
    std::string want;
  } cases[] = {
      {"a URL", "http://example.org/", "http://example.org/"},
      {"a drive path", "C:\\web\\index.htm", "file:///C|/web/index.htm"},
      {"a relative backslash path", "web\\index.htm", "file:///web\\index.htm"},
      {"a Linux path", "/srv/www/index.htm", "file:///srv/www/index.htm"},
      {"a Linux path with a colon", "/srv/a:b c.htm", "file:///srv/a:b%20c.htm"},
      {"a file of the program", "start.htm", "file:///opt/kestravon/data/start.htm"},
      {"empty", "", "file:///opt/kestravon/data/initial.htm"},
      {"double-byte name", so + ".htm", "file:///opt/kestravon/data/" + so + ".htm"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HomeUrl(c.home), c.want) << c.name;
  }
  // A directory without a trailing '/' gets one added.
  EXPECT_EQ(HomePage_BuiltinUrl("/opt/kestravon/data/"), "file:///opt/kestravon/data/initial.htm");
  EXPECT_EQ(HomePage_BuiltinUrl("/opt/kestravon/data"), "file:///opt/kestravon/data/initial.htm");
}

// Only network URLs are converted. The encoder receives the text from the first Japanese byte up
// to the '#', here the kanji followed by "b?q", and the fragment is left as it is. Since seen
// holds one entry, only the first case calls the encoder; file URLs, fragment-only URLs and
// Japanese right after '#' are left alone.
TEST(HomePageTest, JapaneseInNetworkUrlsGoesThroughTheEncoder) {
  std::string kanji = platform::Sjis("漢字");
  std::vector<std::string> seen;
  HomePage_SetKanjiUrlEncoder([&](std::string_view text, FormKanjiCode code) {
    seen.emplace_back(text);
    return std::string(code == FormKanjiCode::kJis ? "<jis>" : "<euc>");
  });
  struct Case {
    const char* name;
    std::string url;
    std::string want;
  } cases[] = {
      {"path and query", "http://h/a" + kanji + "b?q#f" + kanji, "http://h/a<euc>#f" + kanji},
      {"no Japanese", "http://h/a", "http://h/a"},
      {"file URLs stay", "FILE:///a" + kanji, "FILE:///a" + kanji},
      {"fragment-only URLs stay", "#" + kanji, "#" + kanji},
      {"Japanese right after '#'", "http://h/#" + kanji, "http://h/#" + kanji},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HomePage_ConvertJapanese(c.url, FormKanjiCode::kEuc), c.want) << c.name;
  }
  EXPECT_EQ(seen, std::vector<std::string>{kanji + "b?q"});

  // With conversion 2 the home page goes through the EUC encoder. With 0, or with no encoder set,
  // the URL is returned unchanged.
  EXPECT_EQ(HomeUrl("http://h/" + kanji, 2), "http://h/<euc>") << "conversion on";
  EXPECT_EQ(HomeUrl("http://h/" + kanji, 0), "http://h/" + kanji) << "conversion off";
  HomePage_SetKanjiUrlEncoder(nullptr);
  EXPECT_EQ(HomeUrl("http://h/" + kanji, 2), "http://h/" + kanji) << "no encoder yet";
}

}  // namespace
}  // namespace kv
