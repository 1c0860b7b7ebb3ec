// The registry of style sheets, their [Styles] section and the printer copies; see
// style_sheet.h.
#include <algorithm>
#include <cmath>

#include "core/preferences.h"
#include "core/profile_file.h"
#include "layout/style_sheet.h"

namespace kv {

namespace {

constexpr std::string_view kSection = "Styles";
// Names and font lines are read whole: a reader's buffer this large never cuts one.
constexpr int kReadSize = 1 << 16;

std::vector<std::unique_ptr<StyleSheet>>& Sheets() {
  // The sheets are held through unique_ptr, so the pointers Style_Find and Style_Register hand out
  // stay valid as the vector grows, until Style_FreeAll or Style_LoadAll clears it.
  static std::vector<std::unique_ptr<StyleSheet>> sheets;
  return sheets;
}

bool IsPrinterCopy(std::string_view name) {
  // Printer copies are known only by this prefix, so any sheet whose name begins with "__" is
  // treated as one and Style_SaveAll skips it.
  return name.starts_with("__");
}

std::string FontKey(std::string_view sheet, int style) {
  // For sheet "Mine" the key is "Mine_<style name>_font", with the style's name taken from
  // Style_Rules.
  return std::string(sheet) + "_" + std::string(Style_Rules(style).name) + "_font";
}

int Scaled(int value, int to, int from) {
  // Rounds to the nearest integer, with a non-positive source resolution taken as 72: 12 at 72 for
  // 300 dpi gives 50, and 10 gives 41.67, rounded to 42.
  return static_cast<int>(std::lround(static_cast<double>(value) * to / (from > 0 ? from : 72)));
}

}  // namespace

const StyleSheet* Style_Find(std::string_view name) {
  // The search is linear and needs an exact, case-sensitive match.
  for (const auto& sheet : Sheets())
    if (sheet->name == name) return sheet.get();
  return nullptr;
}

const StyleSheet* Style_Register(std::unique_ptr<StyleSheet> sheet) {
  if (!sheet) return nullptr;
  // A duplicate name does not replace anything: the new sheet is destroyed when its unique_ptr
  // goes out of scope, and the existing one is returned.
  if (const StyleSheet* existing = Style_Find(sheet->name)) return existing;
  Sheets().push_back(std::move(sheet));
  return Sheets().back().get();
}

void Style_FreeAll() {
  Sheets().clear();
}

std::vector<std::string> Style_Names() {
  std::vector<std::string> names;
  for (const auto& sheet : Sheets())
    names.push_back(sheet->name);
  return names;
}

const StyleSheet& Style_Fallback() {
  // The fallback is built once and never registered, so Style_FreeAll leaves it alone and
  // Style_Names does not list it.
  static const std::unique_ptr<StyleSheet> fallback = Style_BuiltIn(kBuiltInSheetName);
  return *fallback;
}

void Style_LoadAll(const std::string& path) {
  // Everything registered is dropped first, so every pointer obtained before this call is no
  // longer valid.
  Style_FreeAll();
  {
    ProfileBatch batch(path);  // one read of the file for every key
    // A missing or bad count reads as 0, which loads nothing here and leaves only the built-in
    // sheets made below.
    const int count =
        std::clamp(Profile_GetInt(path, kSection, "Count_Style_Sheets", 0), 0, kMaxStyleSheets);
    // Names are numbered from 1, matching the numbering Style_SaveAll writes.
    for (int i = 1; i <= count; ++i) {
      const std::string name =
          Profile_GetString(path, kSection, "StyleSheet_Name_" + std::to_string(i), "", kReadSize);
      // An empty name is skipped, and so is a repeated one, so the first sheet of a name wins.
      if (name.empty() || Style_Find(name)) continue;
      // The sheet starts from the built-in one, so its metrics and layout rules come from there
      // and only the base fonts are read. A missing font key falls back to the built-in line.
      std::unique_ptr<StyleSheet> sheet = Style_BuiltIn(name);
      for (int s = 0; s < kStyleCount; ++s) {
        Style& style = sheet->styles[static_cast<std::size_t>(s)];
        const std::string line = Profile_GetString(path, kSection, FontKey(name, s),
                                                   Style_BuiltInFontLine(s), kReadSize);
        // The character set is saved and put back because Style_ParseFontLine leaves it 0.
        const int charset = style.base.charset;
        style.base = Style_ParseFontLine(line, sheet->resolution);
        style.base.charset = charset;
      }
      Style_Register(std::move(sheet));
    }
  }
  bool made = false;
  // If the preferences' default name equals the built-in name, the first pass registers it and the
  // second finds it. An empty default is skipped.
  for (std::string_view needed :
       {kBuiltInSheetName, std::string_view(Prefs().default_style_sheet)}) {
    if (needed.empty() || Style_Find(needed)) continue;
    Style_Register(Style_BuiltIn(needed));
    made = true;
  }
  if (made) Style_SaveAll(path);
}

int Style_SaveAll(const std::string& path) {
  ProfileBatch batch(path);
  // Only saved sheets are counted, so the names stay numbered 1 to n even when printer copies sit
  // between them.
  int written = 0;
  for (const auto& sheet : Sheets()) {
    if (IsPrinterCopy(sheet->name)) continue;
    ++written;
    Profile_WriteString(path, kSection, "StyleSheet_Name_" + std::to_string(written), sheet->name);
    for (int s = 0; s < kStyleCount; ++s) {
      Profile_WriteString(
          path, kSection, FontKey(sheet->name, s),
          Style_FormatFontLine(sheet->styles[static_cast<std::size_t>(s)].base, sheet->resolution));
    }
  }
  Profile_WriteString(path, kSection, "Count_Style_Sheets", std::to_string(written));
  return batch.Commit();
}

const StyleSheet* Style_PrinterSheet(std::string_view name, int dots_per_inch) {
  // A non-positive dpi is taken as 72. Sheet "Mine" at 300 dpi is kept as "__Mine_Printer_300",
  // and a later call with the same name and dpi returns it.
  if (dots_per_inch <= 0) dots_per_inch = 72;
  const std::string derived =
      "__" + std::string(name) + "_Printer_" + std::to_string(dots_per_inch);
  if (const StyleSheet* made = Style_Find(derived)) return made;
  const StyleSheet* original = Style_Find(name);
  if (!original) return nullptr;
  // The copy keeps the original's styles and layout rules, and only the metrics and font heights
  // are rescaled. A left margin of 10 at 72 dpi becomes 42 at 300.
  auto copy = std::make_unique<StyleSheet>(*original);
  copy->name = derived;
  for (int* metric : {&copy->left_margin, &copy->top_margin, &copy->control_gap, &copy->line_unit,
                      &copy->indent_step, &copy->rule_height, &copy->image_border})
    *metric = Scaled(*metric, dots_per_inch, original->resolution);
  for (Style& style : copy->styles)
    style.base.height = Scaled(style.base.height, dots_per_inch, original->resolution);
  // The resolution is changed only after scaling, because Scaled needs the original's resolution.
  copy->resolution = dots_per_inch;
  return Style_Register(std::move(copy));
}

}  // namespace kv
