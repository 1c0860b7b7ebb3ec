// The line-break tables and the break-after rule.
#include "document/line_break.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/preferences.h"
#include "document/sjis.h"
#include "platform/text_codec.h"
#include "support/prefs_guard.h"

namespace kv {
namespace {

using platform::Sjis;

// The run with "|" after every byte where a line may end, shown as UTF-8.
std::string Breaks(const std::string& utf8, int mode) {
  // Breaks sets the mode itself, so a case's mode decides both the encoding of the run and which
  // half-width tables apply.
  Prefs().code_conversion = mode;
  // Mode 0 works on the UTF-8 bytes as given. Other modes convert to Shift-JIS first, and the
  // marked result is turned back into UTF-8 for comparison.
  std::string run = mode == 0 ? utf8 : Sjis(utf8);
  // An exactly sized copy, so that a read past the run shows under the sanitizer.
  std::vector<char> exact(run.begin(), run.end());
  std::vector<bool> allowed = Jconv_BreakAfter(std::string_view(exact.data(), exact.size()));
  // One flag per byte of the run, not per character.
  EXPECT_EQ(allowed.size(), run.size());
  std::string marked;
  for (std::size_t i = 0; i < run.size(); ++i) {
    marked.push_back(run[i]);
    // In these cases a mark falls only after the last byte of a character, so the marked Shift-JIS
    // still converts back to UTF-8.
    if (allowed[i]) marked.push_back('|');
  }
  return mode == 0 ? marked : *platform::Cp932ToUtf8(marked);
}

TEST(LineBreakTest, Tables) {
  test::PrefsGuard prefs;
  EXPECT_TRUE(Jconv_NoLineStart(Sjis("、")));
  EXPECT_TRUE(Jconv_NoLineStart(Sjis("ヶ")));
  EXPECT_FALSE(Jconv_NoLineStart(Sjis("「")));
  EXPECT_TRUE(Jconv_NoLineEnd(Sjis("「")));
  EXPECT_TRUE(Jconv_NoLineEnd(Sjis("‘")));
  EXPECT_FALSE(Jconv_NoLineEnd(Sjis("漢")));
  EXPECT_FALSE(Jconv_NoLineStart("\x81"));  // half a character is in no table
  // The half-width tables take single bytes, so only the first byte of each katakana is used.
  const unsigned char kana_stop = static_cast<unsigned char>(Sjis("｡")[0]);
  const unsigned char kana_open = static_cast<unsigned char>(Sjis("｢")[0]);
  Prefs().code_conversion = 1;
  EXPECT_TRUE(Jconv_NoLineStartHalf(' '));
  EXPECT_TRUE(Jconv_NoLineStartHalf(kana_stop));
  EXPECT_TRUE(Jconv_NoLineEndHalf(kana_open));
  EXPECT_TRUE(Jconv_NoLineEndHalf('('));
  // In mode 2 the same bytes are out of both half-width tables, while ASCII punctuation such as
  // ")" stays in.
  Prefs().code_conversion = 2;  // the half-width bytes are Latin-1 letters here
  EXPECT_TRUE(Jconv_NoLineStartHalf(')'));
  EXPECT_FALSE(Jconv_NoLineStartHalf(kana_stop));
  EXPECT_FALSE(Jconv_NoLineEndHalf(kana_open));
}

TEST(LineBreakTest, BreakAfter) {
  struct Case {
    const char* name;
    int mode;
    const char* run;
    const char* marked;
  } cases[] = {
      {"between a Latin word and a kanji, not inside the word", 2, "abc漢", "abc|漢|"},
      {"kanji followed by a Latin word", 2, "漢abc", "漢|abc"},
      {"not before a mark that may not begin a line", 2, "漢字。です", "漢|字。|で|す|"},
      {"not after a mark that may not end a line", 2, "は「漢」", "は|「漢」|"},
      {"small kana may not begin a line", 2, "きゃく", "きゃ|く|"},
      {"a space is always a candidate", 2, "a b 漢 字", "a |b |漢 |字|"},
      {"Latin punctuation", 2, "x (y) z.", "x |(y) |z.|"},
      {"half-width katakana in mode 1", 1, "ｱｲ｡ｳ", "ｱ|ｲ｡|ｳ|"},
      {"mode 0: only spaces", 0, "abc def", "abc |def"},
  };
  test::PrefsGuard prefs;
  for (const auto& c : cases) {
    // For example, "abc漢" gives "abc|漢|": no break inside the Latin word, one after it before the
    // kanji, and one after the kanji at the end.
    EXPECT_EQ(Breaks(c.run, c.mode), c.marked) << c.name;
  }
}

TEST(LineBreakTest, ALoneLeadByteAtTheEndIsJudgedAsASingleByte) {
  test::PrefsGuard prefs;
  Prefs().code_conversion = 2;
  // The trailing 0x82 has no byte after it to pair with.
  const std::string run = Sjis("漢") + "\x82";
  std::vector<char> exact(run.begin(), run.end());
  // The trail of 漢 allows a break. The lone 0x82 is judged as a single byte, gets no break, and is
  // not read as the start of a pair past the end.
  EXPECT_EQ(Jconv_BreakAfter(std::string_view(exact.data(), exact.size())),
            (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace kv
