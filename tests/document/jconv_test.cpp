// The byte-at-a-time Japanese converter, Shift-JIS output, links and lead bytes.
#include "document/jconv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/preferences.h"
#include "document/jconv_output.h"
#include "hex.h"
#include "platform/text_codec.h"
#include "support/prefs_guard.h"

namespace kv {
namespace {

using platform::Sjis;
using test::Hex;

// Pairs the output bytes with the code the converter settled on, so each case can check both at
// once.
struct Converted {
  std::string bytes;
  JapaneseCode detected;
};

// Feeds the input whole, and again one byte at a time, and checks both agree.
Converted Convert(std::string_view in) {
  // Each pass gets its own state from Jconv_Init, so nothing the whole-buffer pass detected or
  // held can leak into the byte-by-byte pass.
  JconvState whole;
  Jconv_Init(whole);
  std::string out;
  Jconv_Buffer(out, in, whole);
  JconvState bytewise;
  Jconv_Init(bytewise);
  std::string out2;
  // Fed one byte per call, any pair or escape that spans calls must be carried in the state;
  // matching the whole-buffer output shows that it is.
  for (char c : in) {
    JconvBytes bytes;
    // Jconv_Byte returns how many bytes it wrote into bytes; the check below bounds that at three
    // before append reads that many.
    int n = Jconv_Byte(bytes, c, bytewise);
    EXPECT_LE(n, 3);
    out2.append(bytes.data(), static_cast<std::size_t>(n));
  }
  EXPECT_EQ(Hex(out), Hex(out2)) << "whole and byte by byte differ for " << Hex(in);
  EXPECT_EQ(whole.detected, bytewise.detected) << Hex(in);
  // Neither pass is flushed, so only what the converter has already given out is compared, and the
  // whole-buffer result is returned.
  return {out, whole.detected};
}

// Each case sets the mode and checks both bytes and the detected code. Mode 0 passes everything
// untouched. Mode 1 leaves high bytes such as 0xB0 0xA1 as single bytes or reads them as
// Shift-JIS. Mode 2 may read them as an EUC pair, so 0xE9 0xA8 turns into the Shift-JIS of 薑.
TEST(JconvTest, DetectsAndConvertsByMode) {
  const std::string a = Sjis("亜");  // JIS 0x30 0x21, EUC 0xB0 0xA1
  // Pins a to 0x88 0x9F, the Shift-JIS for JIS 0x30 0x21: lead (0x30+1)/2+0x70 = 0x88, and because
  // 0x30 is even the trail is 0x21+0x7E = 0x9F.
  ASSERT_EQ(a, "\x88\x9F");
  struct Case {
    const char* name;
    int mode;
    std::string in;
    std::string out;
    JapaneseCode detected;
  } cases[] = {
      {"mode 0 passes everything", 0, "\x1B$B0!\x1B(B\xB0\xA1\x82\xA0",
       "\x1B$B0!\x1B(B\xB0\xA1\x82\xA0", JapaneseCode::kNone},
      {"JIS with ESC $ B", 2, "a\x1B$B0!\x1B(Bb", "a" + a + "b", JapaneseCode::kJis},
      {"JIS with ESC $ @ and ESC ( J", 1, "\x1B$@0!0!\x1B(Jb", a + a + "b", JapaneseCode::kJis},
      {"EUC in mode 2", 2, "\xB0\xA1z", a + "z", JapaneseCode::kEuc},
      {"EUC bytes in mode 1 are half-width single bytes", 1, "\xB0\xA1", "\xB0\xA1",
       JapaneseCode::kNone},
      {"Shift-JIS from a lead byte below 0xA0", 2, "\x82\xA0\xE0\x40\xB1", "\x82\xA0\xE0\x40\xB1",
       JapaneseCode::kShiftJis},
      {"Shift-JIS with a first lead byte from 0xE0 reads as EUC in mode 2", 2, "\xE9\xA8",
       Sjis("薑"), JapaneseCode::kEuc},
      {"the same in mode 1 is Shift-JIS", 1, "\xE9\xA8", "\xE9\xA8", JapaneseCode::kShiftJis},
      {"half-width katakana in mode 1", 1, "\xB1\xDF", "\xB1\xDF", JapaneseCode::kNone},
      // JIS X 0201 katakana: 0x21-0x5F after ESC ( I are the half-width letters.
      {"ESC ( I reads half-width katakana", 2, "\x1B(I16\r\n\x1B(Ba", "\xB1\xB6\r\na",
       JapaneseCode::kJis},
      {"ESC ( I in mode 1", 1, "\x1B(I1", "\xB1", JapaneseCode::kJis},
      {"unknown escapes pass", 2, "\x1Bx\x1B$Z", "\x1Bx\x1B$Z", JapaneseCode::kNone},
      {"the first code seen stays", 2, "\x1B$B0!\x1B(B\xB0\xA1", a + a, JapaneseCode::kJis},
      // A Latin-1 letter is not the start of an EUC pair when the next byte
      // cannot end one: it goes out alone and the markup after it survives.
      {"Latin-1 letter before a tag", 2, "caf\xE9<BR>", "caf\xE9<BR>", JapaneseCode::kNone},
      {"Latin-1 letter before an escape", 2, "\xE9\x1B$B0!", "\xE9" + a, JapaneseCode::kJis},
      {"two Latin-1 letters read as EUC", 2, "\xE9\xE9", Sjis("蜑"), JapaneseCode::kEuc},
      // In kanji mode a byte that is no JIS byte passes alone, so that line ends
      // survive and no markup byte is made up from a broken pair.
      {"line ends in kanji mode", 2, "\x1B$B0!\r\n0!", a + "\r\n" + a, JapaneseCode::kJis},
      {"no pair from bytes outside JIS", 2, "\x1B$B!\x1D\x9F", "!\x1D\x9F", JapaneseCode::kNone},
      {"a first byte left before ESC is kept", 2, "\x1B$B0\x1B(Bz", "0z", JapaneseCode::kNone},
      {"kanji mode never left reads pairs to the end", 2, "\x1B$B0!0!", a + a, JapaneseCode::kJis},
  };
  test::PrefsGuard prefs;
  for (const auto& c : cases) {
    // Set before Convert, so both passes of a case run in the same mode.
    Prefs().code_conversion = c.mode;
    Converted got = Convert(c.in);
    // Compared as hex so that a mismatch shows the exact bytes instead of raw Shift-JIS.
    EXPECT_EQ(Hex(got.bytes), Hex(c.out)) << c.name;
    EXPECT_EQ(got.detected, c.detected) << c.name;
  }
}

// SS2 is read as EUC's half-width katakana only once the document is known to be
// EUC (by its label or the guess); before, 0x8E is a Shift-JIS lead byte.
TEST(JconvTest, HalfWidthKatakanaOfADocumentKnownToBeEuc) {
  test::PrefsGuard prefs;
  Prefs().code_conversion = 2;
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"SS2 and a katakana byte", "\x8E\xB1\x8E\xDF\xA4\xA2", "\xB1\xDF" + Sjis("あ")},
      {"SS2 without katakana goes out alone", "\x8E<a", "\x8E<a"},
  };
  for (const auto& c : cases) {
    JconvState state;
    Jconv_Init(state);
    // Without this, 0x8E is a Shift-JIS lead byte. With it, the first case drops each SS2 and
    // keeps 0xB1 and 0xDF as half-width bytes, and EUC 0xA4 0xA2 becomes あ.
    state.detected = JapaneseCode::kEuc;
    std::string out;
    Jconv_Buffer(out, c.in, state);
    // Flush appends whatever the state still holds at the end, so out is the complete output that
    // the case expects.
    out += Jconv_Flush(state);
    EXPECT_EQ(Hex(out), Hex(c.out)) << c.name;
  }
}

// Flush gives back only the bytes still held, not those already consumed. For example, ESC $ B 0
// returns just "0", because the escape has already switched modes. Each case must also end in
// CV_ASCII.
TEST(JconvTest, FlushGivesBackWhatIsHeldAtTheEnd) {
  test::PrefsGuard prefs;
  Prefs().code_conversion = 2;
  struct Case {
    const char* name;
    std::string in;
    std::string held;
  } cases[] = {
      {"Latin-1 letter at the end", "caf\xE9", "\xE9"},
      {"lone Shift-JIS lead byte", "\x82\xA0\x82", "\x82"},
      {"escape cut short", "a\x1B", "\x1B"},
      {"ESC $", "a\x1B$", "\x1B$"},
      {"ESC (", "a\x1B(", "\x1B("},
      {"half a JIS pair", "\x1B$B0", "0"},
      {"nothing held", "\x1B$B0!\x1B(B", ""},
  };
  for (const auto& c : cases) {
    JconvState state;
    Jconv_Init(state);
    std::string out;
    Jconv_Buffer(out, c.in, state);
    EXPECT_EQ(Hex(Jconv_Flush(state)), Hex(c.held)) << c.name;
    EXPECT_EQ(state.state, CvState::CV_ASCII) << c.name;
  }
}

TEST(JconvTest, ResetKeepsTheDetectedCode) {
  test::PrefsGuard prefs;
  Prefs().code_conversion = 2;
  JconvState state;
  Jconv_Init(state);
  std::string out;
  // The first pair sets Shift-JIS as detected and the last 0x82 is held as a lone lead byte.
  Jconv_Buffer(out, "\x82\xA0\x82", state);
  // Reset drops the held 0x82, so it never appears before the "a" below, but it keeps the detected
  // code.
  Jconv_Reset(state);
  EXPECT_EQ(state.detected, JapaneseCode::kShiftJis);
  Jconv_Buffer(out, "a", state);
  EXPECT_EQ(Hex(out), Hex("\x82\xA0"
                          "a"));
}

TEST(JconvTest, LatinShiftOnlyInTheAutomaticMode) {
  test::PrefsGuard prefs;
  // A no-break space 0xA0 becomes this byte in the automatic mode, as the second check shows.
  Prefs().nbsp = 0x1E;
  Prefs().code_conversion = 2;
  // 0xE9 comes out 0x20 lower, as 0xC9.
  EXPECT_EQ(Jconv_ShiftLatin1(0xE9), 0xC9);
  EXPECT_EQ(Jconv_ShiftLatin1(0xA0), 0x1E);
  Prefs().code_conversion = 7;  // any other value is the automatic mode
  EXPECT_EQ(Jconv_ShiftLatin1(0xE9), 0xC9);
  // ShiftReference returns a string: one shifted byte for 0xE9, but the two-byte Shift-JIS ± for
  // 0xB1.
  EXPECT_EQ(Hex(Jconv_ShiftReference(0xE9)), Hex("\xC9"));
  EXPECT_EQ(Hex(Jconv_ShiftReference(0xB1)), Hex(Sjis("±")));
  // In modes 1 and 0 neither function shifts: each byte comes back as given.
  Prefs().code_conversion = 1;
  EXPECT_EQ(Jconv_ShiftLatin1(0xE9), 0xE9);
  EXPECT_EQ(Hex(Jconv_ShiftReference(0xB1)), Hex("\xB1"));
  Prefs().code_conversion = 0;
  EXPECT_EQ(Jconv_ShiftLatin1(0xA0), 0xA0);
  EXPECT_EQ(Hex(Jconv_ShiftReference(0x96)), Hex("\x96"));
}

// With jis83 off, JIS output opens a run with ESC $ @ and closes it with ESC ( J. With it on,
// these become ESC $ B and ESC ( B. Each run is closed even at the end of the text, so "a"
// followed by two あ gives one opening and one closing escape.
TEST(JconvOutputTest, ShiftJisToEucAndJis) {
  const std::string a = Sjis("あ");  // JIS 0x24 0x22
  const std::string kana = Sjis("ｱ");
  struct Case {
    const char* name;
    JapaneseCode code;
    bool jis83, hankana, hanzen;
    std::string in;
    std::string out;
  } cases[] = {
      {"JIS, default escapes", JapaneseCode::kJis, false, false, false, a + "a",
       "\x1B$@$\"\x1B(Ja"},
      {"JIS83 escapes", JapaneseCode::kJis, true, false, false, a + "a", "\x1B$B$\"\x1B(Ba"},
      {"a run at the end is closed", JapaneseCode::kJis, false, false, false, "a" + a + a,
       "a\x1B$@$\"$\"\x1B(J"},
      {"JIS drops half-width katakana", JapaneseCode::kJis, false, true, false,
       a + kana + a + kana + "b", "\x1B$@$\"$\"\x1B(Jb"},
      {"EUC", JapaneseCode::kEuc, false, false, false, "a" + a + "\x7F", "a\xA4\xA2\x7F"},
      {"EUC drops half-width katakana", JapaneseCode::kEuc, false, false, false, kana + "b", "b"},
      {"EUC_hankana writes SS2", JapaneseCode::kEuc, false, true, false, kana + "b",
       "\x8E" + kana + "b"},
      {"CONV_hanzen drops them again", JapaneseCode::kEuc, false, true, true, kana + "b", "b"},
      {"Shift-JIS copies", JapaneseCode::kShiftJis, false, false, false, a + kana + "\x82",
       a + kana + "\x82"},
      {"no code copies", JapaneseCode::kNone, false, false, false, a, a},
      // A lone lead byte, or a user-defined character with no JIS X 0208 code,
      // is copied as single bytes rather than made into a pair of other bytes.
      {"lone lead byte at the end, EUC", JapaneseCode::kEuc, false, false, false, a + "\x82",
       "\xA4\xA2\x82"},
      {"lone lead byte at the end, JIS", JapaneseCode::kJis, false, false, false, a + "\x82",
       "\x1B$@$\"\x1B(J\x82"},
      {"lead byte before ASCII", JapaneseCode::kEuc, false, false, false, "\x82/x", "\x82/x"},
      {"user-defined character", JapaneseCode::kEuc, false, false, false, "\xF0\x9F", "\xF0\x9F"},
  };
  test::PrefsGuard prefs;
  for (const auto& c : cases) {
    // All three flags are set for every case, so no case inherits another's settings.
    Prefs().jis83 = c.jis83;
    Prefs().euc_hankana = c.hankana;
    Prefs().conv_hanzen = c.hanzen;
    EXPECT_EQ(Hex(Jconv_FromSjis(c.in, c.code)), Hex(c.out)) << c.name;
  }
}

TEST(JconvOutputTest, LinksEscapeOnlyTheBytesThatMustBe) {
  test::PrefsGuard prefs;
  // With jis83 off, the JIS case expects ESC $ @ and ESC ( J, which appear percent-encoded as
  // %1B%24%40 and %1B%28%4A.
  Prefs().jis83 = false;
  struct Case {
    const char* name;
    JapaneseCode code;
    std::string in;
    std::string out;
  } cases[] = {
      {"EUC path with a fragment", JapaneseCode::kEuc, Sjis("/doc/日本#x"), "/doc/%C6%FC%CB%DC#x"},
      {"query punctuation and escapes survive", JapaneseCode::kEuc, Sjis("/cgi?q=日本&r=%41 b/c"),
       "/cgi?q=%C6%FC%CB%DC&r=%41%20b/c"},
      {"JIS escapes are escaped", JapaneseCode::kJis, Sjis("a/本"), "a/%1B%24%40%4B%5C%1B%28%4A"},
      {"nothing detected keeps Shift-JIS", JapaneseCode::kNone, Sjis("/日"), "/%93%FA"},
      {"file URLs stay", JapaneseCode::kEuc, Sjis("FILE:///日本"), Sjis("FILE:///日本")},
      {"fragments stay", JapaneseCode::kEuc, Sjis("#日本"), Sjis("#日本")},
      {"Japanese only in the fragment", JapaneseCode::kEuc, Sjis("a.htm#x日本"),
       Sjis("a.htm#x日本")},
      {"no Japanese", JapaneseCode::kEuc, "/a b", "/a b"},
      {"lone lead byte at the end", JapaneseCode::kEuc, "/a\x82", "/a%82"},
      {"a stray lead byte keeps the \"/\" and \"#\" after it", JapaneseCode::kEuc, "/a\x82/b\x82#c",
       "/a%82/b%82#c"},
  };
  // In these cases a link is rewritten only when a non-ASCII byte comes before any "#". Then those
  // bytes and the space are percent-encoded, while "/", "?", "=", "&", "#" and existing "%41"
  // escapes stay. With no such byte, as in "/a b", even the space is left alone.
  for (const auto& c : cases)
    EXPECT_EQ(Jconv_Link(c.in, c.code), c.out) << c.name;
}

TEST(SjisTest, LeadBytesAreFoundFromTheStart) {
  // The lead test reads an exactly sized buffer, so a read past its end shows
  // under the address sanitizer.
  const std::string text = "a\x82\x82\x82\xA0\x81";
  std::vector<char> exact(text.begin(), text.end());
  std::string_view view(exact.data(), exact.size());
  // Position 2 is 0x82 like position 1, but it is the trail of the pair begun at 1. So a lead can
  // only be told by walking from the start: 1 and 3 begin pairs, and 5 is a lead with nothing
  // after it.
  const bool expected[] = {false, true, false, true, false, true};
  for (std::size_t i = 0; i < view.size(); ++i) {
    EXPECT_EQ(Jconv_IsLead(view, i), expected[i]) << "position " << i;
    // IsLeadBefore(view, i + 1) asks about the byte just before offset i + 1, so it must agree
    // with IsLead at i.
    EXPECT_EQ(Jconv_IsLeadBefore(view, i + 1), expected[i]) << "before " << i + 1;
  }
  // The end offset and the offset before the start answer false rather than reading outside the
  // buffer.
  EXPECT_FALSE(Jconv_IsLead(view, view.size()));
  EXPECT_FALSE(Jconv_IsLeadBefore(view, 0));
}

}  // namespace
}  // namespace kv
