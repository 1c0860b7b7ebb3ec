// Style sheets: font lines read and written, font variants, the [Styles] section
// and the printer copies.
#include <gtest/gtest.h>

#include "core/preferences.h"
#include "document/element.h"
#include "layout/fixed_pitch_fonts.h"
#include "layout/style_sheet.h"
#include "platform/text_codec.h"
#include "support/prefs_guard.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

class StyleSheetTest : public ::testing::Test {
 protected:
  ~StyleSheetTest() override { Style_FreeAll(); }
  test::PrefsGuard prefs_;
  test::TempDir dir_;
};

TEST_F(StyleSheetTest, FontLinesReadAndWriteBack) {
  struct Case {
    const char* line;
    int resolution;
    int height, weight;
    bool italic, underline;
    const char* written;
  } cases[] = {
      {"Arial,Bold,18,Italic,Underline", 72, -18, 700, true, true,
       "Arial,Bold,18,Italic,Underline"},
      {"Arial", 72, 0, 400, false, false, "Arial,NoBold,0,NoItalic,NoUnderline"},
      {"Times,bold,12,italic,underline", 72, -12, 700, true, true,
       "Times,Bold,12,Italic,Underline"},
      {"Times,NoBold,12", 300, -50, 400, false, false, "Times,NoBold,12,NoItalic,NoUnderline"},
      {"Big,NoBold,99999999999,NoItalic,NoUnderline", 72, -kMaxFontPoints, 400, false, false,
       "Big,NoBold,1000,NoItalic,NoUnderline"},
      {"Neg,NoBold,-5", 72, 0, 400, false, false, "Neg,NoBold,0,NoItalic,NoUnderline"},
  };
  for (const Case& c : cases) {
    const FontSpec font = Style_ParseFontLine(c.line, c.resolution);
    EXPECT_EQ(font.height, c.height) << c.line;
    EXPECT_EQ(font.weight, c.weight) << c.line;
    EXPECT_EQ(font.italic, c.italic) << c.line;
    EXPECT_EQ(font.underline, c.underline) << c.line;
    EXPECT_EQ(Style_FormatFontLine(font, c.resolution), c.written) << c.line;
  }
}

TEST_F(StyleSheetTest, AFaceIsKeptWholeAndNeverSplitsADoubleByteCharacter) {
  // 34 bytes: a cut at 32 would fall inside the last character.
  const std::string face = platform::Sjis("ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰ明");
  ASSERT_EQ(face.size(), 34u);
  EXPECT_EQ(Style_ParseFontLine(face + ",Bold,10", 72).face, face);
}

TEST_F(StyleSheetTest, FormatsMakeVariantsOfTheStylesFont) {
  const auto sheet = Style_BuiltIn("s");
  const FontSpec normal = Style_FontSpec(*sheet, STYLE_NORMAL, 0);
  EXPECT_EQ(normal.face, platform::Sjis("ＭＳ 明朝"));
  EXPECT_EQ(normal.height, -12);
  EXPECT_EQ(normal.charset, 128);
  const FontSpec all = Style_FontSpec(
      *sheet, STYLE_H1, FORMAT_BOLD | FORMAT_ITALIC | FORMAT_UNDERLINE | FORMAT_STRIKE);
  EXPECT_EQ(all.weight, 700);
  EXPECT_TRUE(all.italic && all.underline && all.strike);
  EXPECT_EQ(all.height, -18);
  EXPECT_EQ(Style_FontSpec(*sheet, STYLE_NORMAL, FORMAT_FIXED).face,
            platform::Sjis("ＭＳ ゴシック"));
  Prefs().use_japanese_dlgmsg = false;
  EXPECT_EQ(Style_FontSpec(*sheet, STYLE_NORMAL, FORMAT_FIXED).face, "Courier New");
  EXPECT_TRUE(Style_FontSpec(*sheet, STYLE_NORMAL, FORMAT_FIXED).fixed_pitch);
  FixedPitchFonts fonts;
  EXPECT_EQ(Style_TabWidth(*sheet, fonts), 8 * 6);
}

TEST_F(StyleSheetTest, SheetsAreReadFromThePreferencesAndTheMissingBuiltInOnesWrittenBack) {
  const std::string path = dir_.path() + "/kestravo.ini";
  test::WriteFile(path,
                  "[Styles]\n"
                  "Count_Style_Sheets=999999\n"
                  "StyleSheet_Name_1=Mine\n"
                  "StyleSheet_Name_2=Mine\n"
                  "Mine_H1_font=Arial,NoBold,30,Italic,NoUnderline\n"
                  "Default_Style_Sheet=Other\n");
  Prefs().default_style_sheet = "Other";
  Style_LoadAll(path);
  EXPECT_EQ(Style_Names(), (std::vector<std::string>{"Mine", "JapaneseMSMedium", "Other"}));
  const StyleSheet* mine = Style_Find("Mine");
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->styles[STYLE_H1].base.face, "Arial");
  EXPECT_EQ(mine->styles[STYLE_H1].base.height, -30);
  EXPECT_EQ(mine->styles[STYLE_NORMAL].base.face, platform::Sjis("ＭＳ 明朝"))
      << "built-in default";

  const std::string written = test::ReadFile(path);
  EXPECT_NE(written.find("Count_Style_Sheets=3"), std::string::npos) << written;
  EXPECT_NE(written.find("StyleSheet_Name_3=Other"), std::string::npos) << written;
  EXPECT_NE(written.find("Mine_H1_font=Arial,NoBold,30,Italic,NoUnderline"), std::string::npos);

  // Read again, the file gives the same sheets and is not written.
  Style_LoadAll(path);
  EXPECT_EQ(Style_Names(), (std::vector<std::string>{"Mine", "JapaneseMSMedium", "Other"}));
  EXPECT_EQ(test::ReadFile(path), written);
}

TEST_F(StyleSheetTest, APrinterCopyIsScaledAndKeptUnderItsWholeName) {
  const std::string name(300, 'n');
  auto sheet = Style_BuiltIn(name);
  Style_Register(std::move(sheet));
  const StyleSheet* printer = Style_PrinterSheet(name, 300);
  ASSERT_TRUE(printer);
  EXPECT_EQ(printer->name, "__" + name + "_Printer_300");
  EXPECT_EQ(printer->left_margin, 42);  // 10 x 300 / 72, rounded
  EXPECT_EQ(printer->line_unit, 50);
  EXPECT_EQ(printer->resolution, 300);
  EXPECT_EQ(printer->styles[STYLE_NORMAL].base.height, -50);
  EXPECT_EQ(Style_PrinterSheet(name, 300), printer) << "made once";
  EXPECT_EQ(Style_PrinterSheet("missing", 300), nullptr);

  const std::string path = dir_.path() + "/kestravo.ini";
  ASSERT_EQ(Style_SaveAll(path), 0);
  EXPECT_EQ(test::ReadFile(path).find("__"), std::string::npos) << "printer copies are not saved";
}

}  // namespace
}  // namespace kv
