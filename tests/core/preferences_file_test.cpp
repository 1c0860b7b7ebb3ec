// The preferences file: the value rules, the bounds, and writing back without
// disturbing what the user keeps in the file.
#include "core/preferences_file.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "core/profile_file.h"
#include "platform/text_codec.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

// The screen the first frame's position is checked against: in the placement cases x=1024, y=768
// is kept while x=5000 or y=900 is rejected, so a position on the far edge still counts as on
// screen.
constexpr ScreenSize kScreen{1024, 768};

// Each test gets its own temporary directory, so the file at path starts absent and nothing one
// test writes reaches another.
class PreferencesFileTest : public ::testing::Test {
 protected:
  // The record after reading a file with these bytes over the built-in defaults.
  Preferences Read(const std::string& bytes) {
    // Read replaces the whole file each time, so a later Read in the same test sees only its own
    // bytes, not what an earlier Preferences_WriteAll left there.
    test::WriteFile(path, bytes);
    Preferences prefs;
    // The false argument gives the defaults with a 2.0 bottom margin and, with no language keys in
    // the file, the Japanese page header; true gives the 0.75 left margin checked in the margins
    // test.
    Preferences_SetDefaults(prefs, false);
    // ReadAll overwrites only what the file names (the disk cache flag aside), so a key the file
    // lacks keeps the value SetDefaults gave, as the Other=1 case shows.
    Preferences_ReadAll(prefs, path, kScreen);
    return prefs;
  }

  test::TempDir dir;
  std::string path = dir.path() + "/kestravo.ini";
};

// Yes or true in any case reads as true; 1, on, an empty value and no all read as false, and a
// file without the key leaves the built-in true in place.
TEST_F(PreferencesFileTest, BooleansAreOnlyYesOrTrue) {
  struct Case {
    const char* line;
    bool want;
  } cases[] = {
      {"Display Inline Images=TRUE", true},
      {"Display Inline Images=Yes", true},
      {"Display Inline Images=1", false},
      {"Display Inline Images=on", false},
      {"Display Inline Images=", false},
      {"Display Inline Images=no", false},
      {"Other=1", true},  // missing: the built-in value
  };
  for (const Case& c : cases) {
    // Each case is a one-line [Main] section; the line is printed on failure so the failing row
    // can be found.
    EXPECT_EQ(Read(std::string("[Main]\n") + c.line + "\n").display_inline_images, c.want)
        << c.line;
  }
}

// Dialogs are Japanese when either key says yes: menus yes with dialogs no still gives Japanese
// dialogs, and only no/no gives false.
TEST_F(PreferencesFileTest, JapaneseMenusForceJapaneseDialogs) {
  struct Case {
    const char* menu;
    const char* dialogs;
    bool want_dialogs;
  } cases[] = {{"yes", "no", true}, {"no", "no", false}, {"no", "yes", true}, {"yes", "yes", true}};
  for (const Case& c : cases) {
    Preferences prefs = Read(std::string("[Main]\nUse_Japanese_Menu=") + c.menu +
                             "\nUse_Japanese_DlgMsg=" + c.dialogs + "\n");
    EXPECT_EQ(prefs.use_japanese_dlgmsg, c.want_dialogs) << c.menu << "/" << c.dialogs;
  }
}

// Each component is read on its own, and one that is missing, not a number or outside 0 to 255
// takes the matching component of the default 0,0,255: "300,-1,999" gives 0,0,255, and "1,2" keeps
// 1 and 2 but takes blue 255. Spaces around the numbers are skipped.
TEST_F(PreferencesFileTest, ColoursAreClampedPerComponent) {
  struct Case {
    const char* text;
    int red, green, blue;
  } cases[] = {
      {"12,34,56", 12, 34, 56},      {"300,-1,999", 0, 0, 255}, {"255,255,255", 255, 255, 255},
      {" 1 , 2 , 3 ", 1, 2, 3},      {"1,2", 1, 2, 255},        {"", 0, 0, 255},
      {"red,green,blue", 0, 0, 255},
  };
  for (const Case& c : cases) {
    Preferences prefs = Read(std::string("[Settings]\nAnchor Color=") + c.text + "\n");
    EXPECT_EQ(prefs.anchor_color, Rgb(c.red, c.green, c.blue)) << '"' << c.text << '"';
  }
  // The written form is three decimal numbers joined by commas with no spaces, a form the reader
  // accepts.
  EXPECT_EQ(Preferences_FormatColor(Rgb(0, 128, 128)), "0,128,128");
}

TEST_F(PreferencesFileTest, CodesFallBackToTheirDefaults) {
  // 5 is outside the accepted codes and becomes the default 2; "sjis" is not a recognised
  // spelling, so the kanji code stays EUC.
  Preferences prefs = Read("[Main]\nCode_Conversion=5\nForm_Kanji_Code=sjis\n");
  EXPECT_EQ(prefs.code_conversion, 2);
  EXPECT_EQ(prefs.form_kanji_code, FormKanjiCode::kEuc);
  // A return of 0 means the file was written; the unrecognised value in the file is replaced by
  // the spelled name of the default, as the next line checks.
  ASSERT_EQ(Preferences_WriteAll(prefs, path), 0);
  EXPECT_EQ(Profile_GetString(path, "Main", "Form_Kanji_Code", "", 64), "EUC");
  // Here 0 is in range and kept, and "shiftjis" is the spelling that selects Shift JIS.
  prefs = Read("[Main]\nCode_Conversion=0\nForm_Kanji_Code=shiftjis\n");
  EXPECT_EQ(prefs.code_conversion, 0);
  EXPECT_EQ(prefs.form_kanji_code, FormKanjiCode::kShiftJis);
}

// Both coordinates must lie from 0 to the screen size inclusive. If either does not, or both are
// absent, the pair becomes x=-1, y=0, which leaves placement to the system. The width is kept in
// every case.
TEST_F(PreferencesFileTest, TheFirstFrameIsPlacedOnTheScreenOrByTheSystem) {
  struct Case {
    const char* keys;
    int x, y;
  } cases[] = {
      {"x=100\ny=50", 100, 50},     {"x=5000\ny=50", -1, 0}, {"x=100\ny=900", -1, 0},
      {"x=-5\ny=50", -1, 0},        {"x=100\ny=-1", -1, 0},  {"", -1, 0},
      {"x=1024\ny=768", 1024, 768},
  };
  for (const Case& c : cases) {
    Preferences prefs = Read(std::string("[Document Windows]\nwidth=640\n") + c.keys + "\n");
    EXPECT_EQ(prefs.window_x, c.x) << c.keys;
    EXPECT_EQ(prefs.window_y, c.y) << c.keys;
    EXPECT_EQ(prefs.window_width, 640);
  }
}

TEST_F(PreferencesFileTest, BoundsOfCountsAndBytes) {
  // A count of 600 is capped at 512, and nbsp=0 is replaced by 127 because the byte would
  // otherwise be NUL.
  Preferences prefs = Read("[Main]\nVandrel=frame%d.bmp\nVandrel_Count=600\nnbsp=0\n");
  EXPECT_EQ(prefs.vandrel_count, 512);
  EXPECT_EQ(prefs.nbsp, 127) << "a NUL byte cannot stand for a space";
  // A count of 0 is raised to 1 when a Vandrel name is present; without the name the count stays
  // at its default 16.
  EXPECT_EQ(Read("[Main]\nVandrel=f%d.bmp\nVandrel_Count=0\n").vandrel_count, 1);
  EXPECT_EQ(Read("[Main]\nVandrel_Count=0\n").vandrel_count, 16) << "no Vandrel: ignored";
  EXPECT_EQ(Read("[Main]\nnbsp=160\n").nbsp, 160);
}

// The flag is cleared by ReadAll itself when the file lacks the key: prefs gets no defaults here
// and starts true, yet comes back false.
TEST_F(PreferencesFileTest, TheDiskCacheIsOffUnlessTheFileTurnsItOn) {
  test::WriteFile(path, "[Main]\n");
  Preferences prefs;
  prefs.enable_disk_cache = true;
  Preferences_ReadAll(prefs, path, kScreen);
  EXPECT_FALSE(prefs.enable_disk_cache);
  EXPECT_TRUE(Read("[Main]\nEnable_Disk_Cache=yes\n").enable_disk_cache);
}

TEST_F(PreferencesFileTest, HelpFileNameIsNormalised) {
  // The directory part is upper-cased and the name after the last '/' lower-cased, so
  // "help/Topics.HTM" becomes "HELP/topics.htm".
  EXPECT_EQ(Read("[Main]\nHelp_File=help/Topics.HTM\n").help_file, "HELP/topics.htm");
  EXPECT_EQ(Preferences_NormaliseHelpFile("a/b/C.Hlp"), "A/B/c.hlp");
  EXPECT_EQ(Preferences_NormaliseHelpFile("Index.htm"), "INDEX.HTM") << "no '/': all upper";
  // ア ends in 0x41 ('A'); as the second byte of a character it stays as it is.
  std::string a = platform::Sjis("ア");
  EXPECT_EQ(Preferences_NormaliseHelpFile("x/" + a + "B"), "X/" + a + "b");
}

TEST_F(PreferencesFileTest, CustomUrlMenuIsReadOnlyWhenEnabledAndCappedAt32) {
  std::string entries;
  // Forty numbered title and URL pairs, eight more than the menu holds.
  for (int i = 1; i <= 40; ++i) {
    entries += "Title_" + std::to_string(i) + "=T" + std::to_string(i) + "\n";
    entries += "URL_" + std::to_string(i) + "=http://h/" + std::to_string(i) + "\n";
  }
  // Count=40 is cut to 32 entries, so index 31 is the 32nd pair; an empty Name falls back to
  // "URL".
  Preferences prefs = Read("[Custom_URL_Menu]\nEnable=yes\nName=\nCount=40\n" + entries);
  EXPECT_EQ(prefs.custom_url_menu_name, "URL");
  ASSERT_EQ(prefs.custom_url_menu.size(), 32u);
  EXPECT_EQ(prefs.custom_url_menu[31].url, "http://h/32");

  // A title of "-" drops its URL, an entry with neither title nor URL becomes "-", and an entry
  // with only a URL takes the URL as its title.
  prefs = Read(
      "[Custom_URL_Menu]\nEnable=yes\nName=Mine\nCount=3\n"
      "Title_1=-\nURL_1=http://a/\nURL_2=\nTitle_3=\nURL_3=http://c/\n");
  EXPECT_EQ(prefs.custom_url_menu_name, "Mine");
  ASSERT_EQ(prefs.custom_url_menu.size(), 3u);
  EXPECT_EQ(prefs.custom_url_menu[0].title, "-");
  EXPECT_EQ(prefs.custom_url_menu[0].url, "");
  EXPECT_EQ(prefs.custom_url_menu[1].title, "-");
  EXPECT_EQ(prefs.custom_url_menu[2].title, "http://c/") << "an empty title is the URL";

  // Without Enable=yes the section is not read at all, even though Count and a URL are present.
  EXPECT_TRUE(Read("[Custom_URL_Menu]\nCount=3\nURL_1=http://a/\n").custom_url_menu.empty());
}

// Margins follow the unit: SetDefaults(true) gives a 0.75 left margin and false a 2.0 bottom
// margin. The right header follows the language keys: Japanese by default, English once both
// language keys say no, and an explicit PageSetup key wins over both.
TEST_F(PreferencesFileTest, PageMarginsFollowTheUnitAndHeadersTheLanguage) {
  Preferences us;
  Preferences_SetDefaults(us, true);
  EXPECT_DOUBLE_EQ(us.margin_left, 0.75);
  EXPECT_DOUBLE_EQ(Read("").margin_bottom, 2.0);
  EXPECT_EQ(Read("").header_right, platform::Sjis("ページ &p/&P"));
  EXPECT_EQ(Read("[Main]\nUse_Japanese_Menu=no\nUse_Japanese_DlgMsg=no\n").header_right,
            "Page &p of &P");
  EXPECT_EQ(Read("[PageSetup]\nheader_right=mine\n").header_right, "mine");
}

// Numbers in the file do not follow the C locale: under a locale with a decimal
// comma, "1.5" still reads as one and a half and margins are written with a point.
TEST_F(PreferencesFileTest, RealNumbersIgnoreTheLocale) {
  // A null argument only queries the current locale; the name is copied into saved because a later
  // setlocale call may overwrite the returned string.
  const char* old = std::setlocale(LC_ALL, nullptr);
  std::string saved = old ? old : "C";
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
      << "the de_DE.UTF-8 locale is missing: run scripts/setup.sh";
  // Under a decimal-comma locale "1.5" still reads as 1.5, "2,5" stops at the comma and gives 2.0,
  // and "x" yields 0.
  Preferences prefs = Read("[PageSetup]\nmargin_left=1.5\nmargin_top=2,5\nimage_zoom=x\n");
  EXPECT_DOUBLE_EQ(prefs.margin_left, 1.5);
  EXPECT_DOUBLE_EQ(prefs.margin_top, 2.0) << "a comma ends the number";
  EXPECT_DOUBLE_EQ(prefs.image_zoom, 0.0) << "no number at all reads as 0";
  // The zoom is written in its shortest form, "62.5", while margins are written with six decimals,
  // "1.500000", both with a point despite the locale.
  prefs.image_zoom = 62.5;
  ASSERT_EQ(Preferences_WriteAll(prefs, path), 0);
  // The locale is restored straight after the write, so the remaining checks and later tests run
  // under the saved one.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(Profile_GetString(path, "PageSetup", "margin_left", "", 64), "1.500000");
  EXPECT_EQ(Profile_GetString(path, "PageSetup", "image_zoom", "", 64), "62.5");
  // ParseReal returns the fallback for a value that is not finite, an overflow such as 1e999
  // included, but reads the leading number of "-0.25cm" and ignores the rest.
  EXPECT_DOUBLE_EQ(Preferences_ParseReal("nan", 3.0), 3.0) << "not a finite number";
  EXPECT_DOUBLE_EQ(Preferences_ParseReal("1e999", 3.0), 3.0);
  EXPECT_DOUBLE_EQ(Preferences_ParseReal("-0.25cm", 3.0), -0.25);
  // A whole number is written without a decimal part.
  EXPECT_EQ(Preferences_FormatRealShort(70), "70");
}

// Splits text into lines that keep their own '\n', so CRLF endings survive the comparison and a
// last line without an ending is kept; empty input gives no lines.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    end = end == std::string::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(start, end - start));
    start = end;
  }
  return lines;
}

TEST_F(PreferencesFileTest, WritingBackKeepsCommentsAndForeignKeysByteForByte) {
  const std::string original =
      "; my notes\r\n"
      "[Main]\r\n"
      "Display Inline Images=yes\r\n"
      "My Own Key=keep me   \r\n"
      "Home Page=initial.htm\r\n"
      "\r\n"
      "; styles follow\r\n"
      "[Styles]\r\n"
      "Count_Style_Sheets=1\r\n"
      "StyleSheet_Name_1=Mine\r\n"
      "[Suffixes]\r\n"
      "video/mpeg=.mpg .mpeg\r\n";
  Preferences prefs = Read(original);
  ASSERT_EQ(Preferences_WriteAll(prefs, path), 0);
  std::string written = test::ReadFile(path);
  // Every line of the file is still there, in order and byte for byte; the keys the
  // file lacked are added to their sections.
  std::vector<std::string> lines = Lines(original);
  // next counts how many original lines appear, in order, among the written lines; reaching
  // lines.size() means every original line survived, even with new lines placed between them.
  std::size_t next = 0;
  for (const std::string& line : Lines(written)) {
    if (next < lines.size() && line == lines[next]) ++next;
  }
  EXPECT_EQ(next, lines.size()) << written;
  // New keys for [Main] go right after its last key, before the blank line and the comment that
  // heads [Styles], and use CRLF like the rest of the file.
  EXPECT_NE(written.find("Home Page=initial.htm\r\nDelete_Temp_Files_On_Exit=yes\r\n"),
            std::string::npos)
      << "new keys join their section, with the file's line ending";
  EXPECT_NE(written.find("[Suffixes]\r\nvideo/mpeg=.mpg .mpeg\r\n"), std::string::npos);

  // Changing one setting changes one line.
  prefs.home_page = "http://example.org/";
  ASSERT_EQ(Preferences_WriteAll(prefs, path), 0);
  std::string changed = test::ReadFile(path);
  std::string want = written;
  // 21 is the length of "Home Page=initial.htm", so want differs from written in exactly that
  // line.
  want.replace(want.find("Home Page=initial.htm"), 21, "Home Page=http://example.org/");
  EXPECT_EQ(changed, want);

  // And what was written reads back the same.
  Preferences again = Read(changed);
  // Reading the file back gives the same home page, and also the same values for keys the write
  // added, such as the header and the visited colour.
  EXPECT_EQ(again.home_page, "http://example.org/");
  EXPECT_EQ(again.header_right, prefs.header_right);
  EXPECT_EQ(again.anchor_color_visited, prefs.anchor_color_visited);
}

// Reading the shipped file over the defaults must change none of these fields, so the file and
// SetDefaults(false) agree; the custom URL menu is off in it.
TEST_F(PreferencesFileTest, TheShippedFileHoldsTheBuiltInDefaults) {
  // KV_SOURCE_DIR comes from the build, not from this file.
  std::string shipped = test::ReadFile(std::string(KV_SOURCE_DIR) + "/data/kestravo.ini");
  ASSERT_FALSE(shipped.empty());
  Preferences prefs = Read(shipped);
  Preferences defaults;
  Preferences_SetDefaults(defaults, false);
  EXPECT_EQ(prefs.home_page, defaults.home_page);
  EXPECT_EQ(prefs.help_file, defaults.help_file);
  EXPECT_EQ(prefs.anchor_color, defaults.anchor_color);
  EXPECT_EQ(prefs.use_japanese_menu, defaults.use_japanese_menu);
  EXPECT_EQ(prefs.dde_proxy_server, defaults.dde_proxy_server);
  EXPECT_EQ(prefs.window_width, defaults.window_width);
  EXPECT_FALSE(prefs.custom_url_menu_enabled);
}

// Settings is rewritten in place: Maximized changes, the four new keys follow it before the ";
// end" comment, and a [Document Windows] section holding the same box is appended after a blank
// line.
TEST_F(PreferencesFileTest, FramePlacementIsOneReplacementOfBothSections) {
  test::WriteFile(path, "[Settings]\nMaximized=no\n; end\n");
  ASSERT_EQ(Preferences_SaveFramePlacement(path, FramePlacement{true, 10, 20, 640, 480}), 0);
  EXPECT_EQ(test::ReadFile(path),
            "[Settings]\nMaximized=yes\nx_pos=10\ny_pos=20\nWidth=640\nHeight=480\n; end\n"
            "\n[Document Windows]\nx=10\ny=20\nwidth=640\nheight=480\n");
  // Reading back shows that maximized comes from the Settings key written above.
  EXPECT_TRUE(Read(test::ReadFile(path)).maximized);
}

// The four callbacks act as defaults, load, save and free hooks: Read produces "free defaults
// load", WriteAll "save" and FreeAll the final "free".
TEST_F(PreferencesFileTest, FileTypeSectionsArePluggedIn) {
  std::string calls;
  Preferences_SetFileTypeSections({[&] { calls += "defaults "; }, [&] { calls += "load "; },
                                   [&] { calls += "save "; }, [&] { calls += "free "; }});
  Preferences prefs = Read("");
  Preferences_WriteAll(prefs, path);
  Preferences_FreeAll(prefs);
  // Clearing the hooks stops later tests from calling lambdas that refer to calls, which ends with
  // this test.
  Preferences_SetFileTypeSections({});
  EXPECT_EQ(calls, "free defaults load save free ");
}

}  // namespace
}  // namespace kv
