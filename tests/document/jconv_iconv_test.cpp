// The Shift-JIS, EUC and JIS conversions checked against glibc's iconv (CP932,
// EUC-JP, ISO-2022-JP) for every character of JIS X 0208, and the pair
// arithmetic checked over the whole 94 x 94 square.
#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <optional>
#include <string>

#include "core/preferences.h"
#include "document/jconv.h"
#include "document/jconv_output.h"
#include "document/sjis.h"
#include "hex.h"
#include "support/prefs_guard.h"

namespace kv {
namespace {

using test::Hex;

std::optional<std::string> Iconv(const char* to, const char* from, const std::string& in) {
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  std::size_t r = ::iconv(cd, &src, &src_left, &dst, &dst_left);
  if (r != static_cast<std::size_t>(-1)) r = ::iconv(cd, nullptr, nullptr, &dst, &dst_left);
  ::iconv_close(cd);
  if (r != 0) return std::nullopt;
  out.resize(out.size() - dst_left);
  return out;
}

std::string Pair(int a, int b) {
  return {static_cast<char>(a), static_cast<char>(b)};
}

std::string Bytes(BytePair p) {
  return Pair(p.first, p.second);
}

TEST(JconvIconvTest, PairArithmeticRoundTripsOverTheWholeSquare) {
  for (int j1 = 0x21; j1 <= 0x7E; ++j1) {
    for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
      const BytePair jis{static_cast<unsigned char>(j1), static_cast<unsigned char>(j2)};
      const BytePair euc{static_cast<unsigned char>(j1 | 0x80),
                         static_cast<unsigned char>(j2 | 0x80)};
      const BytePair sjis = Jconv_JisToSjis(jis.first, jis.second);
      const std::string name = "JIS " + Hex(Bytes(jis));
      ASSERT_TRUE(Sjis_IsLeadByte(sjis.first) && sjis.first <= 0xEF) << name;
      ASSERT_TRUE(Sjis_IsTrailByte(sjis.second)) << name;
      ASSERT_EQ(Jconv_SjisToJis(sjis.first, sjis.second), jis) << name;
      ASSERT_EQ(Jconv_EucToSjis(euc.first, euc.second), sjis) << name;
      ASSERT_EQ(Jconv_SjisToEuc(sjis.first, sjis.second), euc) << name;
    }
  }
}

// glibc maps six JIS X 0208 characters to other Unicode characters in EUC-JP and
// ISO-2022-JP than in CP932 (the same characters, by their Japanese names). The
// value is the character CP932 gives.
const std::map<std::string, std::string> kUnicodeVariants = {
    {"!A", "～"}, {"!B", "∥"}, {"!]", "－"}, {"!q", "￠"}, {"!r", "￡"}, {"\"L", "￢"}};

// The text of every assigned JIS X 0208 character in JIS, EUC and Shift-JIS, and as
// UTF-8 in each flavour of Unicode.
struct AllCharacters {
  std::string jis_pairs, euc, sjis, utf8_jis, utf8_cp932;
  int count = 0;
};

AllCharacters Collect() {
  AllCharacters all;
  for (int j1 = 0x21; j1 <= 0x7E; ++j1) {
    for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
      const std::string jis = Pair(j1, j2);
      auto from_jis = Iconv("UTF-8", "ISO-2022-JP", "\x1B$B" + jis + "\x1B(B");
      if (!from_jis) continue;  // unassigned
      ++all.count;
      all.jis_pairs += jis;
      all.euc += Pair(j1 | 0x80, j2 | 0x80);
      all.sjis += Bytes(Jconv_JisToSjis(j1, j2));
      all.utf8_jis += *from_jis;
      auto variant = kUnicodeVariants.find(jis);
      all.utf8_cp932 += variant == kUnicodeVariants.end() ? *from_jis : variant->second;
    }
  }
  return all;
}

TEST(JconvIconvTest, EveryJisX0208CharacterAgreesWithIconv) {
  const AllCharacters all = Collect();
  EXPECT_EQ(all.count, 6879);
  // Each character alone: the EUC and Shift-JIS pairs are the same character.
  for (std::size_t i = 0; i < all.jis_pairs.size(); i += 2) {
    const std::string jis = all.jis_pairs.substr(i, 2);
    auto euc = Iconv("UTF-8", "EUC-JP", all.euc.substr(i, 2));
    auto sjis = Iconv("UTF-8", "CP932", all.sjis.substr(i, 2));
    auto jis_char = Iconv("UTF-8", "ISO-2022-JP", "\x1B$B" + jis + "\x1B(B");
    ASSERT_EQ(euc, jis_char) << "JIS " << Hex(jis);
    auto variant = kUnicodeVariants.find(jis);
    ASSERT_EQ(sjis, variant == kUnicodeVariants.end() ? *jis_char : variant->second)
        << "JIS " << Hex(jis);
  }
}

TEST(JconvIconvTest, WholeTextsConvertAsIconvReadsAndWritesThem) {
  const AllCharacters all = Collect();
  test::PrefsGuard prefs;
  Prefs().code_conversion = 2;
  Prefs().jis83 = true;
  // Reading: the converter turns EUC and JIS text into the Shift-JIS that iconv
  // reads as the same characters.
  auto read = [](const std::string& in) {
    JconvState state;
    Jconv_Init(state);
    std::string out;
    Jconv_Buffer(out, in, state);
    return std::make_pair(Iconv("UTF-8", "CP932", out), state.detected);
  };
  const std::string ascii = "<p>a&b\n";
  auto [from_euc, euc_code] = read(ascii + all.euc + ascii);
  EXPECT_EQ(from_euc, ascii + all.utf8_cp932 + ascii);
  EXPECT_EQ(euc_code, JapaneseCode::kEuc);
  auto jis_text = Iconv("ISO-2022-JP", "UTF-8", ascii + all.utf8_jis + ascii);
  ASSERT_TRUE(jis_text);
  auto [from_jis, jis_code] = read(*jis_text);
  EXPECT_EQ(from_jis, ascii + all.utf8_cp932 + ascii);
  EXPECT_EQ(jis_code, JapaneseCode::kJis);
  // Writing: with JIS83 on, the JIS output is byte for byte what iconv writes,
  // escapes included; the EUC output is iconv's EUC-JP.
  const std::string sjis = ascii + all.sjis + ascii + all.sjis;
  const std::string utf8 = ascii + all.utf8_jis + ascii + all.utf8_jis;
  EXPECT_EQ(Jconv_FromSjis(sjis, JapaneseCode::kJis), Iconv("ISO-2022-JP", "UTF-8", utf8));
  EXPECT_EQ(Jconv_FromSjis(sjis, JapaneseCode::kEuc), Iconv("EUC-JP", "UTF-8", utf8));
}

// Where the converter and iconv deliberately part.
TEST(JconvIconvTest, DeliberateDifferencesFromIconv) {
  test::PrefsGuard prefs;
  Prefs().code_conversion = 2;
  auto read = [](const std::string& in) {
    JconvState state;
    Jconv_Init(state);
    std::string out;
    Jconv_Buffer(out, in, state);
    return out;
  };
  // Unassigned codes (row 9, and NEC row 13 that CP932 fills) are converted by
  // the arithmetic, where iconv's EUC-JP refuses them.
  EXPECT_EQ(Iconv("UTF-8", "EUC-JP", "\xA9\xA1"), std::nullopt);
  EXPECT_EQ(Hex(read("\xA9\xA1")), Hex(Bytes(Jconv_JisToSjis(0x29, 0x21))));
  EXPECT_EQ(Iconv("UTF-8", "EUC-JP", "\xAD\xA1"), std::nullopt);
  EXPECT_EQ(read("\xAD\xA1"), *Iconv("CP932", "UTF-8", "①"));
  // Half-width katakana: EUC's SS2 is taken for a Shift-JIS lead byte until the
  // document is known to be EUC (iconv reads it as katakana); JIS's ESC ( I is read
  // as iconv reads it.
  EXPECT_EQ(Iconv("UTF-8", "EUC-JP", "\x8E\xB1"), std::optional<std::string>("ｱ"));
  EXPECT_EQ(Hex(read("\x8E\xB1")), Hex("\x8E\xB1"));
  EXPECT_EQ(Iconv("UTF-8", "ISO-2022-JP-3", "\x1B(I1\x1B(B"), std::optional<std::string>("ｱ"));
  EXPECT_EQ(Hex(read("\x1B(I1\x1B(B")), "\\xB1");
  // Output escapes: ESC $ @ and ESC ( J unless JIS83 is on; iconv writes ESC $ B
  // and ESC ( B.
  Prefs().jis83 = false;
  const std::string a = *Iconv("CP932", "UTF-8", "あ");
  EXPECT_EQ(Jconv_FromSjis(a + "a", JapaneseCode::kJis), "\x1B$@$\"\x1B(Ja");
  EXPECT_EQ(Iconv("ISO-2022-JP", "UTF-8", "あa"), std::optional<std::string>("\x1B$B$\"\x1B(Ba"));
}

}  // namespace
}  // namespace kv
