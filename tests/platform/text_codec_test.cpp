// CP932 <-> UTF-8 through iconv, and the mode-aware conversions of engine text.
#include "platform/text_codec.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <string>

namespace kv::platform {
namespace {

std::string Hex(std::string_view bytes) {
  std::string out;
  char buf[4];
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", b);
    out += buf;
  }
  return out;
}

// UTF-8 of a character of the Basic Multilingual Plane.
std::string Utf8Of(char32_t c) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  if (c < 0x800) return {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
  return {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
          static_cast<char>(0x80 | (c & 0x3F))};
}

// iconv's windows-1252, the oracle for the Western mode.
std::optional<std::string> Convert1252(const std::string& byte) {
  iconv_t cd = ::iconv_open("UTF-8", "CP1252");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char out[8];
  char* src = const_cast<char*>(byte.data());
  std::size_t src_left = byte.size();
  char* dst = out;
  std::size_t dst_left = sizeof out;
  std::size_t r = ::iconv(cd, &src, &src_left, &dst, &dst_left);
  ::iconv_close(cd);
  if (r != 0) return std::nullopt;
  return std::string(out, sizeof out - dst_left);
}

TEST(TextCodecTest, ConvertsBothWaysAndRefusesWhatCannotBeWritten) {
  EXPECT_EQ(Utf8ToCp932("aあ漢ｱ"), std::optional<std::string>("a\x82\xA0\x8A\xBF\xB1"));
  EXPECT_EQ(Cp932ToUtf8("a\x82\xA0\x8A\xBF\xB1"), std::optional<std::string>("aあ漢ｱ"));
  EXPECT_EQ(Utf8ToCp932("\xF0\x9F\x98\x80"), std::nullopt);  // an emoji has no CP932 code
  EXPECT_EQ(Cp932ToUtf8("\x82"), std::nullopt);              // a lone lead byte
  EXPECT_EQ(Sjis("タイトルなし"), *Utf8ToCp932("タイトルなし"));
}

TEST(TextCodecTest, ShiftJisModesReadEveryPairAsIconvDoes) {
  for (TextMode mode : {TextMode::kShiftJis, TextMode::kShiftJisLatin1Shift}) {
    int assigned = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (lead > 0x9F && lead < 0xE0) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
        auto expected = Cp932ToUtf8(pair);
        if (expected) ++assigned;
        // An unassigned pair shows one replacement; an ASCII second byte shows as itself.
        std::string unassigned = trail < 0x80 ? "\uFFFD" + pair.substr(1) : "\uFFFD";
        EXPECT_EQ(EngineToUtf8(pair, mode, 127), expected.value_or(unassigned)) << Hex(pair);
      }
    }
    EXPECT_GT(assigned, 7000);
  }
  for (int b = 0xA1; b <= 0xDF; ++b) {
    const std::string kana(1, static_cast<char>(b));
    EXPECT_EQ(EngineToUtf8(kana, TextMode::kShiftJis, 127), *Cp932ToUtf8(kana)) << Hex(kana);
  }
}

TEST(TextCodecTest, MalformedShiftJisShowsAReplacementAndKeepsTheAsciiAfterIt) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"lone lead byte at the end", "a\x82", "a\uFFFD"},
      {"lead byte before ASCII", "\x82<b", "\uFFFD<b"},
      {"lead byte before a byte that is no second byte", "\x82\xFFz", "\uFFFDz"},
      {"unassigned pair", "\x85\x80z", "\uFFFDz"},
      {"unassigned pair ending in ASCII", "\x85\x40z", "\uFFFD@z"},
      {"single bytes without a character", "\x80\xFD\xFE\xFF", "\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EngineToUtf8(c.in, TextMode::kShiftJis, 127), c.out) << c.name;
}

TEST(TextCodecTest, WesternModeShowsEveryByteAsWindows1252AndWritesItBack) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    std::string shown = EngineToUtf8(byte, TextMode::kWestern, 127);
    if (auto oracle = Convert1252(byte)) {
      EXPECT_EQ(shown, *oracle) << Hex(byte);
    }
    EXPECT_EQ(Utf8ToEngine(shown, TextMode::kWestern, 127), byte) << Hex(byte);
  }
  // The five bytes that windows-1252 leaves unassigned are their C1 controls.
  EXPECT_EQ(EngineToUtf8("\x81\x8D\x8F\x90\x9D", TextMode::kWestern, 127),
            "\u0081\u008D\u008F\u0090\u009D");
  EXPECT_EQ(EngineToUtf8("caf\xE9 \x82\xA0", TextMode::kWestern, 127), "café \u201A\u00A0");
}

TEST(TextCodecTest, LatinShiftIsUndoneForShowingAndAppliedForWriting) {
  const unsigned char nbsp = 127;
  EXPECT_EQ(ShiftLatin1(0xE9, nbsp), 0xC9);
  EXPECT_EQ(ShiftLatin1(0xA0, nbsp), 127);
  EXPECT_EQ(ShiftLatin1(0xA9, nbsp), 0xB7);
  EXPECT_EQ(ShiftLatin1(0xAE, nbsp), 0xD7);
  EXPECT_EQ(ShiftLatin1(0xB1, nbsp), 0xB1);
  EXPECT_EQ(ShiftLatin1('A', nbsp), 'A');
  // Every Latin-1 letter from 0xC0 and the three special bytes come back.
  for (int b : {0xA0, 0xA9, 0xAE})
    EXPECT_EQ(UnshiftLatin1(ShiftLatin1(b, nbsp), nbsp), b) << b;
  for (int b = 0xC0; b <= 0xFF; ++b) {
    if (b == 0xD7 || b == 0xF7) continue;  // they share 0xB7 and 0xD7 with © and ®
    EXPECT_EQ(UnshiftLatin1(ShiftLatin1(b, nbsp), nbsp), b) << b;
  }
  const auto mode = TextMode::kShiftJisLatin1Shift;
  EXPECT_EQ(EngineToUtf8("caf\xC9\x7F\xB7\xD7\x82\xA0", mode, nbsp), "café\u00A0©®あ");
  EXPECT_EQ(Utf8ToEngine("café\u00A0©®あ", mode, nbsp), "caf\xC9\x7F\xB7\xD7\x82\xA0");
  // The nbsp setting chooses the byte both ways.
  EXPECT_EQ(EngineToUtf8("a\x1E"
                         "b",
                         mode, 0x1E),
            "a\u00A0b");
  EXPECT_EQ(Utf8ToEngine("a\u00A0b", mode, 0x1E),
            "a\x1E"
            "b");
  // × and ÷ would read back as © and ®; they are written in CP932 instead.
  EXPECT_EQ(Utf8ToEngine("×÷", mode, nbsp), *Utf8ToCp932("×÷"));
  // Without the shift the half-width bytes are katakana, and 0xA0 (a reference to
  // the no-break space, unshifted) is that space.
  EXPECT_EQ(EngineToUtf8("\xA0", TextMode::kShiftJis, nbsp), "\u00A0");
  EXPECT_EQ(EngineToUtf8("\xB1\xC9", TextMode::kShiftJis, nbsp), "ｱﾉ");
}

TEST(TextCodecTest, WhateverIsWrittenReadsBackAsTheSameCharacter) {
  for (TextMode mode : {TextMode::kWestern, TextMode::kShiftJis, TextMode::kShiftJisLatin1Shift}) {
    int written = 0;
    for (char32_t c = 1; c < 0x10000; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      const std::string utf8 = Utf8Of(c);
      const std::string bytes = Utf8ToEngine(utf8, mode, 127);
      if (bytes == "?" && c != '?') continue;
      ++written;
      ASSERT_EQ(EngineToUtf8(bytes, mode, 127), utf8)
          << "U+" << std::hex << static_cast<unsigned>(c) << " mode " << static_cast<int>(mode);
    }
    EXPECT_GT(written, mode == TextMode::kWestern ? 250 : 7000);
  }
  EXPECT_EQ(Utf8ToEngine("a\xF0\x9F\x98\x80"
                         "b\xFF",
                         TextMode::kShiftJis, 127),
            "a?b?");
}

}  // namespace
}  // namespace kv::platform
