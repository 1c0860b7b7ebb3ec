// The screen's fonts: the explicit face map, widths that add up, and runs drawn
// as wide as they were measured.
#include "shell/qt_fonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <numeric>

#include "core/preferences.h"
#include "document/element.h"
#include "layout/style_sheet.h"
#include "platform/text_codec.h"
#include "shell/font_map.h"
#include "support/prefs_guard.h"

namespace kv::shell {
namespace {

// Faces are written in UTF-8 and converted to Shift JIS before lookup, and matching ignores case.
// An unknown face falls back by charset and pitch: charset 0 gives DejaVu Sans, charset 128 gives
// IPAPGothic, and fixed pitch gives Liberation Mono.
TEST(QtFontsTest, FacesMapToTheInstalledFontsNamedForThem) {
  struct Case {
    const char* face;  // UTF-8
    bool fixed;
    int charset;
    const char* family;
  } cases[] = {
      {"ＭＳ 明朝", false, 128, "IPAMincho"},
      {"ＭＳ Ｐ明朝", false, 128, "IPAPMincho"},
      {"ＭＳ ゴシック", false, 128, "IPAGothic"},
      {"ＭＳ Ｐゴシック", false, 128, "IPAPGothic"},
      {"Courier New", true, 0, "Liberation Mono"},
      {"courier new", true, 0, "Liberation Mono"},
      {"Arial", false, 0, "DejaVu Sans"},
      {"Times New Roman", false, 0, "Liberation Serif"},
      {"No Such Face", false, 0, "DejaVu Sans"},
      {"No Such Face", false, 128, "IPAPGothic"},
      {"No Such Face", true, 0, "Liberation Mono"},
  };
  for (const Case& c : cases) {
    FontSpec spec;
    spec.face = platform::Sjis(c.face);
    spec.fixed_pitch = c.fixed;
    spec.charset = c.charset;
    spec.height = -12;
    // The first family in the map must be the expected one, and QFontInfo must report that Qt
    // really resolved it, which fails when that font is not installed.
    EXPECT_EQ(FontMap_Families(spec).front(), QString::fromUtf8(c.family)) << c.face;
    QtFontSystem fonts;
    const auto* font = dynamic_cast<const QtFont*>(fonts.Get(spec));
    ASSERT_TRUE(font) << c.face;
    EXPECT_EQ(QFontInfo(font->font()).family(), QString::fromUtf8(c.family))
        << c.face << ": the mapped font is installed and is what Qt uses";
  }
}

// Covers three styles and four formats, each measured on one Latin and one mixed Japanese text.
TEST(QtFontsTest, WidthsAddUpAndRunsAreDrawnAsWideAsTheyWereMeasured) {
  test::PrefsGuard prefs;
  const auto sheet = Style_BuiltIn("s");
  QtFontSystem fonts;
  const std::string texts[] = {
      "The quick brown fox jumps over the lazy dog; fi fl ffi AV To.",
      platform::Sjis("日本語の文章、English と混ざる。「かぎ」ｶﾀｶﾅ"),
  };
  for (int style : {STYLE_NORMAL, STYLE_H1, STYLE_PRE}) {
    for (int format : {0, int{FORMAT_BOLD}, int{FORMAT_ITALIC}, int{FORMAT_FIXED}}) {
      const auto* font = dynamic_cast<const QtFont*>(Style_Font(*sheet, style, format, fonts));
      ASSERT_TRUE(font);
      for (const std::string& text : texts) {
        const std::string where =
            "style " + std::to_string(style) + " format " + std::to_string(format);
        std::vector<int> widths(text.size());
        // PrefixWidths fills one entry per byte, and its last entry must equal the width of the
        // whole text.
        font->PrefixWidths(text, widths);
        EXPECT_EQ(widths.back(), font->Width(text)) << where;
        const auto mode = platform::TextModeFor(Prefs().code_conversion);
        // EngineNextChar moves cut to the next character boundary, so a two-byte character is
        // never split. At every boundary, the widths of the two halves must add up to the whole,
        // even across pairs such as "fi", "AV" and "To".
        for (std::size_t cut = 0; cut < text.size();) {
          platform::EngineNextChar(text, cut, mode, 0x7F);  // cuts fall between characters
          ASSERT_EQ(font->Width(text.substr(0, cut)) + font->Width(text.substr(cut)),
                    font->Width(text))
              << where << ", cut at " << cut;
        }
        QString shown;
        std::vector<int> advances;
        // Characters gives the Unicode text and one advance per character; Qt's own advance for
        // that text must equal their sum.
        font->Characters(text, shown, advances);
        EXPECT_EQ(QFontMetrics(font->font()).horizontalAdvance(shown),
                  std::accumulate(advances.begin(), advances.end(), 0))
            << where << ": Qt lays the run out as it was measured";
      }
    }
  }
}

// The meaning of byte 0xC9 follows the conversion mode. In mode 2 it shows as "é" and is measured
// as that letter; in mode 1 it shows as "ﾉ".
TEST(QtFontsTest, ShiftedLatinLettersAreMeasuredAsTheLettersTheyShow) {
  test::PrefsGuard prefs;
  FontSpec spec;
  spec.face = "Arial";
  spec.height = -12;
  QtFontSystem fonts;
  const auto* font = dynamic_cast<const QtFont*>(fonts.Get(spec));
  ASSERT_TRUE(font);
  QString shown;
  std::vector<int> advances;
  Prefs().code_conversion = 2;
  font->Characters("caf\xC9", shown, advances);
  EXPECT_EQ(shown, QString::fromUtf8("café"));
  EXPECT_EQ(font->Width("\xC9"),
            QFontMetrics(font->font()).horizontalAdvance(QString::fromUtf8("é")));
  Prefs().code_conversion = 1;
  font->Characters("caf\xC9", shown, advances);
  EXPECT_EQ(shown, QString::fromUtf8("cafﾉ"));
}

}  // namespace
}  // namespace kv::shell
