// The document's input coding: labels, META charsets, the guess on unlabelled
// text (the detection table of docs/decisions.md, held against nkf), and the
// reading of UTF-8 into engine text. Every input is read whole and a byte at a
// time, which must agree.
#include "document/input_coding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/preferences.h"
#include "document/jconv_output.h"
#include "hex.h"
#include "platform/text_codec.h"
#include "support/prefs_guard.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

using platform::Sjis;
using test::Hex;

struct Read {
  std::string text;
  JapaneseCode detected;
};

Read ReadWith(std::string_view in, std::string_view label, bool bytewise) {
  InputDecoder decoder;
  InputDecoder_Init(decoder, label, true);
  std::string out;
  if (bytewise) {
    for (char c : in)
      InputDecoder_Run(out, std::string_view(&c, 1), decoder, nullptr);
  } else {
    InputDecoder_Run(out, in, decoder, nullptr);
  }
  InputDecoder_Run(out, {}, decoder, nullptr, true);
  return {out, decoder.jconv.detected};
}

// The engine text of `in`, after checking that a byte at a time reads the same.
Read ReadAllWays(std::string_view in, std::string_view label, const std::string& name) {
  Read whole = ReadWith(in, label, false);
  Read bytes = ReadWith(in, label, true);
  EXPECT_EQ(Hex(bytes.text), Hex(whole.text)) << name << ": a byte at a time";
  EXPECT_EQ(bytes.detected, whole.detected) << name << ": a byte at a time";
  return whole;
}

class InputCodingTest : public ::testing::Test {
 protected:
  InputCodingTest() {
    Prefs().code_conversion = 2;
    Prefs().nbsp = 127;
    Prefs().euc_hankana = true;
    Prefs().conv_hanzen = false;
  }
  test::PrefsGuard prefs_;
};

TEST_F(InputCodingTest, LabelsAndMetaCharsets) {
  struct LabelCase {
    std::string_view label;
    Charset charset;
  } labels[] = {
      {"UTF-8", Charset::kUtf8},           {"\"utf8\"", Charset::kUtf8},
      {" Shift_JIS ", Charset::kShiftJis}, {"windows-31j", Charset::kShiftJis},
      {"EUC-JP", Charset::kEuc},           {"iso-2022-jp", Charset::kJis},
      {"ISO-8859-1", Charset::kLatin1},    {"us-ascii", Charset::kLatin1},
      {"utf-16", Charset::kUnknown},       {"", Charset::kUnknown},
  };
  for (const auto& c : labels)
    EXPECT_EQ(Charset_FromLabel(c.label), c.charset) << c.label;

  struct MetaCase {
    const char* head;
    Charset charset;
  } metas[] = {
      {"<html><head><meta charset=\"utf-8\" />", Charset::kUtf8},
      {"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\">",
       Charset::kShiftJis},
      {"<meta content='text/html;charset=euc-jp' http-equiv=content-type>", Charset::kEuc},
      {"<meta name=viewport content=\"charset=utf-8\"><meta charset=iso-8859-1>", Charset::kLatin1},
      {"<meta charset=x-unknown><meta charset=utf-8>", Charset::kUtf8},
      {"<metadata charset=utf-8>", Charset::kUnknown},
      {"<p>no meta</p>", Charset::kUnknown},
  };
  for (const auto& c : metas)
    EXPECT_EQ(Charset_FromMeta(c.head), c.charset) << c.head;
}

// Unlabelled Japanese: the table of docs/decisions.md. Each text is written in the
// coding of its row and must be read as the same characters, except where
// `read_right` says otherwise; the test below holds every row against nkf.
enum class Written { kSjis, kEuc, kJis, kUtf8 };
struct DetectionCase {
  const char* name;
  std::string text;  // UTF-8 here; written in `code` for the test
  Written code;
  bool read_right;
};

std::vector<DetectionCase> DetectionTable() {
  using enum Written;
  return {
      {"kanji with high lead bytes, then kana", "珈琲を飲む", kSjis, true},
      {"the same in EUC", "珈琲を飲む", kEuc, true},
      {"the same in JIS", "珈琲を飲む", kJis, true},
      {"the same in UTF-8", "珈琲を飲む", kUtf8, true},
      {"kanji with high lead bytes, then katakana", "珈琲とケーキ", kSjis, true},
      {"kana only", "かな", kSjis, true},
      {"kana only in EUC", "かな", kEuc, true},
      {"kana only in JIS", "かな", kJis, true},
      {"kana only in UTF-8", "かな", kUtf8, true},
      {"katakana only", "カタカナ", kSjis, true},
      {"katakana only in EUC", "カタカナ", kEuc, true},
      {"half-width katakana and ASCII", "ｱｲｳｴｵ abc", kSjis, true},
      {"half-width katakana, then kana", "ﾃｽﾄです", kSjis, true},
      {"half-width katakana, then kana, in EUC", "ﾃｽﾄです", kEuc, true},
      {"mixed with ASCII markup", "<p>Price: 価格は１０００円です</p>", kSjis, true},
      {"mixed with ASCII markup in EUC", "<p>Price: 価格は１０００円です</p>", kEuc, true},
      {"mixed with ASCII markup in JIS", "<p>Price: 価格は１０００円です</p>", kJis, true},
      {"mixed with ASCII markup in UTF-8", "<p>Price: 価格は１０００円です</p>", kUtf8, true},
      {"a rare kanji and kana in UTF-8", "凜とした", kUtf8, true},
      {"two rare kanji in UTF-8", "珈琲", kUtf8, true},
      {"kanji whose lead byte is EUC's SS2", "自社", kSjis, true},
      {"the same in EUC", "自社", kEuc, true},
      // Half-width katakana alone are as valid kanji in the other code: Shift-JIS
      // ｶﾀ is EUC 鏡, as 自社 is above, and EUC's SS2 and a katakana byte are a
      // Shift-JIS kanji (自 is 0x8EA9). They read as those kanji, as in nkf.
      {"half-width katakana only", "ｶﾀｶﾅ", kSjis, false},
      {"half-width katakana only in EUC", "ｶﾀｶﾅ", kEuc, false},
      {"half-width katakana and ASCII in EUC", "ｱｲｳｴｵ abc", kEuc, false},
      // Both codes read these bytes as two kanji of the same rarity: nothing
      // decides, and the converter's first-pair rule takes EUC, as nkf does.
      {"two rare kanji alone", "珈琲", kSjis, false},
  };
}

// The row's text in its coding.
std::string InItsCoding(const DetectionCase& c) {
  const std::string sjis = Sjis(c.text);
  switch (c.code) {
    case Written::kSjis:
      return sjis;
    case Written::kEuc:
      return Jconv_FromSjis(sjis, JapaneseCode::kEuc);  // half-width katakana after SS2
    case Written::kJis:
      return Jconv_FromSjis(sjis, JapaneseCode::kJis);
    case Written::kUtf8:
      break;
  }
  return c.text;
}

TEST_F(InputCodingTest, UnlabelledJapaneseIsReadAsItWasWritten) {
  for (const auto& c : DetectionTable()) {
    const Read got = ReadAllWays(InItsCoding(c), "", c.name);
    EXPECT_EQ(Hex(got.text) == Hex(Sjis(c.text)), c.read_right)
        << c.name << ": read as " << Hex(got.text);
  }
  // JIS X 0201 katakana after ESC ( I, as nkf reads them.
  EXPECT_EQ(Hex(ReadAllWays("\x1B(I6@6E\x1B(B", "", "ESC ( I").text), Hex(Sjis("ｶﾀｶﾅ")));
}

// What `nkf --guess` names the coding of `bytes` ("Shift_JIS", "EUC-JP",
// "ISO-2022-JP", "UTF-8"), or nullopt when nkf cannot be run.
std::optional<std::string> NkfGuess(const std::string& bytes) {
  test::TempDir dir;
  const std::string path = dir.path() + "/text";
  test::WriteFile(path, bytes);
  const std::string command = "nkf --guess '" + path + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string answer;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe))
    answer += buffer;
  if (::pclose(pipe) != 0 || answer.empty()) return std::nullopt;
  return answer.substr(0, answer.find_first_of(" \n"));
}

// The detection is at least as good as nkf's: every row nkf reads right is read
// right here.
TEST_F(InputCodingTest, EveryTextNkfReadsRightIsReadRight) {
  if (!NkfGuess("abc")) GTEST_SKIP() << "nkf is not installed (scripts/setup.sh installs it)";
  // nkf's names of the codings, in the order of Written.
  static constexpr const char* kNkfName[] = {"Shift_JIS", "EUC-JP", "ISO-2022-JP", "UTF-8"};
  for (const auto& c : DetectionTable()) {
    const std::optional<std::string> guess = NkfGuess(InItsCoding(c));
    ASSERT_TRUE(guess) << c.name << ": nkf gave no answer";
    const bool nkf_right = *guess == kNkfName[static_cast<int>(c.code)];
    if (nkf_right) {
      EXPECT_TRUE(c.read_right) << c.name << ": nkf reads it right, this detection does not";
    }
  }
}

TEST_F(InputCodingTest, WhatIsNotJapaneseKeepsItsBytesUnlessItIsUtf8) {
  struct Case {
    const char* name;
    std::string in;
    std::string label;
    std::string out;
    JapaneseCode detected;
  } cases[] = {
      {"Latin-1 text is read as it always was", "caf\xE9<br>cr\xE8me", "", "caf\xE9<br>cr\xE8me",
       JapaneseCode::kNone},
      {"a Latin-1 label keeps even what could pair as EUC", "\xE9\xE9", "iso-8859-1", "\xE9\xE9",
       JapaneseCode::kNone},
      {"unlabelled UTF-8 accents are shifted Latin-1", "caf\xC3\xA9 cr\xC3\xA8me", "",
       "caf\xC9 cr\xC8me", JapaneseCode::kUtf8},
      {"an ASCII page decides nothing", "<p>plain</p>", "", "<p>plain</p>", JapaneseCode::kNone},
      {"a Shift-JIS label", "\xE0\xDD\xE0\xEF", "Shift_JIS", "\xE0\xDD\xE0\xEF",
       JapaneseCode::kShiftJis},
      {"an EUC label reads SS2 katakana", "\x8E\xB6\x8E\xC0", "euc-jp", "\xB6\xC0",
       JapaneseCode::kEuc},
  };
  for (const auto& c : cases) {
    const Read got = ReadAllWays(c.in, c.label, c.name);
    EXPECT_EQ(Hex(got.text), Hex(c.out)) << c.name;
    EXPECT_EQ(got.detected, c.detected) << c.name;
  }
}

// UTF-8 becomes engine text at the input: Japanese as Shift-JIS, Latin-1 shifted
// in mode 2, and a character the mode cannot hold as the replacement byte (0xFF,
// shown as U+FFFD) or, in mode 0, "?". Never broken bytes.
TEST_F(InputCodingTest, Utf8IsReadIntoTheEngineTextOfTheMode) {
  // Ends in a character cut short: each of its bytes is one replacement.
  const std::string text = "日本 é € 😀 \xE3\x81";
  struct Case {
    int mode;
    std::string out;
  } cases[] = {
      {2, Sjis("日本") + " \xC9 \xFF \xFF \xFF\xFF"},
      {1, Sjis("日本") + " \xFF \xFF \xFF \xFF\xFF"},
      {0, "?? \xE9 \x80 ? ??"},
  };
  for (const auto& c : cases) {
    Prefs().code_conversion = c.mode;
    const std::string name = "mode " + std::to_string(c.mode);
    EXPECT_EQ(Hex(ReadAllWays(text, "utf-8", name).text), Hex(c.out)) << name;
    EXPECT_EQ(Hex(ReadAllWays("\xEF\xBB\xBF" + text, "", name + " after a BOM").text), Hex(c.out))
        << name << " after a byte-order mark";
  }
  // Half-width katakana are engine text in mode 1 only: in mode 2 their bytes are
  // the Latin-1 shift's.
  Prefs().code_conversion = 1;
  EXPECT_EQ(Hex(ReadAllWays("ｶﾅ", "utf-8", "katakana in mode 1").text), Hex(Sjis("ｶﾅ")));
  Prefs().code_conversion = 2;
  EXPECT_EQ(Hex(ReadAllWays("ｶﾅ", "utf-8", "katakana in mode 2").text), "\\xFF\\xFF");
  // The mark counts before any label; the label before a META.
  EXPECT_EQ(ReadAllWays("\xEF\xBB\xBF\xE6\x97\xA5", "Shift_JIS", "BOM").text, Sjis("日"));
  EXPECT_EQ(ReadAllWays("<meta charset=utf-8>\xE6\x97\xA5", "Shift_JIS", "label").text,
            "<meta charset=utf-8>\xE6\x97\xA5");
  EXPECT_EQ(ReadAllWays("<meta charset=utf-8>\xE6\x97\xA5", "", "meta").text,
            "<meta charset=utf-8>" + Sjis("日"));
}

TEST_F(InputCodingTest, Utf8LinksGoBackIntoUtf8OrAreDropped) {
  EXPECT_EQ(Jconv_LinkUtf8("/wiki/" + Sjis("日本") + "?q=" + Sjis("語") + "#" + Sjis("名")),
            "/wiki/%E6%97%A5%E6%9C%AC?q=%E8%AA%9E#" + Sjis("名"));
  EXPECT_EQ(Jconv_LinkUtf8("/caf\xC9 x"), "/caf%C3%A9%20x");
  EXPECT_EQ(Jconv_LinkUtf8("/plain?a=b"), "/plain?a=b");
  EXPECT_EQ(Jconv_LinkUtf8("/lost/\xFF"), std::nullopt);
}

}  // namespace
}  // namespace kv
