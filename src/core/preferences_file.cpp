// Reading and writing the preferences record; see preferences_file.h.
#include "core/preferences_file.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>

#include "core/dbcs.h"
#include "core/profile_file.h"
#include "core/str.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

// Function-local static holding the preferences file path: Preferences_SetFilePath replaces it and
// Preferences_FilePath returns it. It is empty until the first set.
std::string& FilePathSlot() {
  static std::string path;
  return path;
}

// Function-local static holding the file-type callbacks. Preferences_SetFileTypeSections installs
// them, and SetDefaults, ReadAll, WriteAll and FreeAll run them through Run.
FileTypeSections& FileTypes() {
  static FileTypeSections sections;
  return sections;
}

// Decimal text of an int, for example -42 gives "-42". The longest int, with its sign, is 11
// characters, so the 16-byte buffer holds any value and the error code is ignored.
std::string NumberText(int n) {
  char buffer[16];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
  (void)ec;
  return std::string(buffer, end);
}

// A callback that was never installed is an empty std::function and is skipped, so the preferences
// work without file-type sections.
void Run(const std::function<void()>& fn) {
  if (fn) fn();
}

// Reads keys of one section of one file; every value falls back to the record's
// current one.
class SectionReader {
 public:
  // The path is kept by reference, so the caller's string must outlive the reader. The section is
  // kept as a view of the caller's text.
  SectionReader(const std::string& path, std::string_view section)
      : path_(path), section_(section) {}

  // The fallback is the current value written as "yes" or "no", so a missing key keeps it. A
  // present value other than yes or true (any case) turns it off: "1" and "on" both give false.
  void Boolean(std::string_view key, bool& value) {
    value = Preferences_ParseBoolean(Text(key, value ? "yes" : "no", 64));
  }
  void TextInto(std::string_view key, std::string& value, int size) {
    value = Text(key, value, size);
  }
  // The current value is the default, so a missing key leaves the field as it was.
  void Int(std::string_view key, int& value) {
    value = Profile_GetInt(path_, section_, key, value);
  }
  // The current colour goes out as "r,g,b" text and is parsed back. For example Rgb(0,128,128)
  // becomes "0,128,128" and then the same colour, so a missing key changes nothing.
  void Color(std::string_view key, std::uint32_t& value) {
    value = Preferences_ParseColor(Text(key, Preferences_FormatColor(value), 64));
  }
  // The current value serves as both the text fallback (short form) and the fallback for an
  // out-of-range or infinite number. Text with no number at all gives 0.
  void Real(std::string_view key, double& value) {
    value = Preferences_ParseReal(Text(key, Preferences_FormatRealShort(value), 64), value);
  }
  std::string Text(std::string_view key, std::string_view fallback, int size) {
    return Profile_GetString(path_, section_, key, fallback, size);
  }

 private:
  const std::string& path_;
  std::string_view section_;
};

// Writes keys of one section; the first failure is kept.
class SectionWriter {
 public:
  // The error int belongs to the caller and is shared by every writer built on it, so one value
  // reports the whole batch.
  SectionWriter(const std::string& path, std::string_view section, int& error)
      : path_(path), section_(section), error_(error) {}

  void Boolean(std::string_view key, bool value) { Text(key, value ? "yes" : "no"); }
  void Int(std::string_view key, int value) { Text(key, NumberText(value)); }
  void Color(std::string_view key, std::uint32_t value) {
    Text(key, Preferences_FormatColor(value));
  }
  void Text(std::string_view key, std::string_view value) {
    int r = Profile_WriteString(path_, section_, key, value);
    // Later writes are still tried after a failure; only the first nonzero result is kept.
    if (r != 0 && error_ == 0) error_ = r;
  }

 private:
  const std::string& path_;
  std::string_view section_;
  int& error_;
};

// Skips leading blanks and an optional sign; true for a minus.
bool TakeSign(std::string_view& s) {
  // Only spaces and tabs count as blanks here. At most one sign is taken, so "--1" leaves "-1" for
  // the caller.
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  return negative;
}

// Reads digits up to the first non-digit: "12abc" gives 12, " -7" gives -7, and "abc", "" or a
// lone "+" give nothing. Once n reaches 1,000,000,000 more digits are dropped, so "12345678901"
// gives 1234567890 and n never overflows.
std::optional<long long> LeadingInteger(std::string_view s) {
  bool negative = TakeSign(s);
  if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  long long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    if (n < 1000000000) n = n * 10 + (c - '0');  // anything larger is out of range anyway
  }
  return negative ? -n : n;
}

// kEuc, and any value outside the enum, ends up as "EUC".
std::string_view KanjiCodeName(FormKanjiCode code) {
  switch (code) {
    case FormKanjiCode::kJis:
      return "JIS";
    case FormKanjiCode::kShiftJis:
      return "ShiftJIS";
    case FormKanjiCode::kEuc:
      break;
  }
  return "EUC";
}

// Case-insensitive inverse of KanjiCodeName; any unknown name, including an empty one, gives kEuc.
FormKanjiCode KanjiCodeFromName(std::string_view name) {
  if (Str_EqualNoCase(name, "JIS")) return FormKanjiCode::kJis;
  if (Str_EqualNoCase(name, "ShiftJIS")) return FormKanjiCode::kShiftJis;
  return FormKanjiCode::kEuc;
}

// The list is cleared first, so rereading replaces entries instead of adding to them. When the
// menu is disabled the list stays empty and Name is not read.
void ReadCustomUrlMenu(Preferences& prefs, const std::string& path) {
  prefs.custom_url_menu.clear();
  SectionReader menu(path, "Custom_URL_Menu");
  menu.Boolean("Enable", prefs.custom_url_menu_enabled);
  if (!prefs.custom_url_menu_enabled) return;
  prefs.custom_url_menu_name = menu.Text("Name", prefs.custom_url_menu_name, 256);
  if (prefs.custom_url_menu_name.empty()) prefs.custom_url_menu_name = "URL";
  // Count is read as text so a missing or non-numeric value gives 0. "40" is clamped to 32 and
  // "-3" to 0.
  long long count = LeadingInteger(menu.Text("Count", "0", 64)).value_or(0);
  count = std::clamp<long long>(count, 0, 32);
  for (int i = 1; i <= count; ++i) {
    std::string url = menu.Text("URL_" + NumberText(i), "", 1024);
    std::string title = menu.Text("Title_" + NumberText(i), "", 256);
    // An empty URL or a title of "-" makes a separator, shaped as the header describes.
    if (url.empty() || title == "-") {
      prefs.custom_url_menu.push_back({"-", ""});
      continue;
    }
    // A missing title falls back to the URL's first Dbcs_FitLength(url, 255) bytes.
    if (title.empty()) title = url.substr(0, Dbcs_FitLength(url, 255));
    prefs.custom_url_menu.push_back({std::move(title), std::move(url)});
  }
}

}  // namespace

const std::string& Preferences_FilePath() {
  return FilePathSlot();
}

void Preferences_SetFilePath(std::string path) {
  FilePathSlot() = std::move(path);
}

void Preferences_SetFileTypeSections(FileTypeSections sections) {
  FileTypes() = std::move(sections);
}

// Only "yes" or "true", in any case, are true; "1", "on" and empty text are false.
bool Preferences_ParseBoolean(std::string_view text) {
  return Str_EqualNoCase(text, "yes") || Str_EqualNoCase(text, "true");
}

// Splits on commas into three parts, each read by LeadingInteger; text after a third comma is
// ignored. A missing or out-of-range part gives 0 for red or green and 255 for blue. So "255,0"
// gives Rgb(255,0,255), "1,2,3,4" gives Rgb(1,2,3) and "" gives Rgb(0,0,255).
std::uint32_t Preferences_ParseColor(std::string_view text) {
  std::optional<long long> parts[3];
  for (auto& part : parts) {
    std::size_t comma = text.find(',');
    part = LeadingInteger(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  auto in_range = [](const std::optional<long long>& v) { return v && *v >= 0 && *v <= 255; };
  int red = in_range(parts[0]) ? static_cast<int>(*parts[0]) : 0;
  int green = in_range(parts[1]) ? static_cast<int>(*parts[1]) : 0;
  int blue = in_range(parts[2]) ? static_cast<int>(*parts[2]) : 255;
  return Rgb(red, green, blue);
}

// Writes red, green and blue from the low byte upward. 0x808000 gives "0,128,128", the form
// ParseColor reads back.
std::string Preferences_FormatColor(std::uint32_t color) {
  return NumberText(static_cast<int>(color & 0xFF)) + "," +
         NumberText(static_cast<int>((color >> 8) & 0xFF)) + "," +
         NumberText(static_cast<int>((color >> 16) & 0xFF));
}

double Preferences_ParseReal(std::string_view text, double fallback) {
  bool negative = TakeSign(text);
  // TakeSign already took one sign, so a second one, as in "+-2" or "--2", gives 0.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) return 0;
  double value = 0;
  // from_chars reads the number and stops at the first character it cannot use, so "2.5cm" gives
  // 2.5. It also accepts "inf" and "nan", which the finiteness check below turns into the
  // fallback.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  // Empty text or text like "abc" gives 0, not the fallback.
  if (ec == std::errc::invalid_argument) return 0;  // no number at all
  if (ec != std::errc() || !std::isfinite(value)) return fallback;
  return negative ? -value : value;
}

namespace {

// A real as the C library's "%g" or "%f" would write it under the "C" locale.
std::string FormatReal(double value, std::chars_format format) {
  // Precision is 6: the general form writes 70 as "70" and 0.75 as "0.75", while the fixed form
  // writes "0.750000". If a value does not fit the buffer, the result is "0".
  char buffer[400];  // a fixed-format double needs up to 309 digits and 6 decimals
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format, 6);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

}  // namespace

std::string Preferences_FormatRealShort(double value) {
  return FormatReal(value, std::chars_format::general);
}

std::string Preferences_FormatRealFixed(double value) {
  return FormatReal(value, std::chars_format::fixed);
}

// Walks whole characters with Dbcs_CharLength so that bytes inside double-byte characters are
// never taken as '/' or letters. ASCII letters up to the last slash are uppercased and those after
// it lowercased: "help/Topics.HTM" gives "HELP/topics.htm". With no slash, every letter is
// uppercased: "readme.htm" gives "README.HTM".
std::string Preferences_NormaliseHelpFile(std::string_view name) {
  std::string out(name);
  std::size_t last_slash = std::string::npos;
  for (std::size_t i = 0; i < out.size(); i += Dbcs_CharLength(out, i)) {
    if (out[i] == '/') last_slash = i;
  }
  for (std::size_t i = 0; i < out.size();) {
    std::size_t n = Dbcs_CharLength(out, i);
    if (n == 1) {
      bool after = last_slash != std::string::npos ? i > last_slash : false;
      char& c = out[i];
      if (!after && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (after && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    i += n;
  }
  return out;
}

// Order matters: the menu and file-type state are freed before the record is rebuilt from built-in
// defaults. Margins become 0.75 with us_units or 2.0 otherwise, and then the file-type defaults
// run.
void Preferences_SetDefaults(Preferences& prefs, bool us_units) {
  Preferences_FreeAll(prefs);
  prefs = Preferences{};
  double margin = us_units ? 0.75 : 2.0;
  prefs.margin_left = prefs.margin_right = prefs.margin_top = prefs.margin_bottom = margin;
  Run(FileTypes().init_defaults);
}

// Each key falls back to the record's current value, so calling this after Preferences_SetDefaults
// leaves defaults wherever the file is silent. Only nbsp, Vandrel_Count, Load_Time_Limit and the
// window position are range-checked.
void Preferences_ReadAll(Preferences& prefs, const std::string& path, ScreenSize screen) {
  // One read of the file for every key below.
  ProfileBatch batch(path);

  SectionReader main(path, "Main");
  // The disk cache stays off unless the file says otherwise, whatever the record holds.
  prefs.enable_disk_cache = Preferences_ParseBoolean(main.Text("Enable_Disk_Cache", "no", 64));
  main.Boolean("Display Inline Images", prefs.display_inline_images);
  main.TextInto("Temp_Directory", prefs.temp_directory, 260);
  main.Boolean("Delete_Temp_Files_On_Exit", prefs.delete_temp_files_on_exit);
  main.Boolean("Anchor Underline", prefs.anchor_underline);
  main.Boolean("Show Toolbar", prefs.show_toolbar);
  main.Boolean("Grey Background", prefs.grey_background);
  main.Boolean("PlainText_Wrapping", prefs.plaintext_wrapping);
  main.Boolean("Use_Japanese_Menu", prefs.use_japanese_menu);
  main.Boolean("Use_Japanese_DlgMsg", prefs.use_japanese_dlgmsg);
  // This must come after both flags are read, so a file that turns dialog messages off is
  // overridden whenever the Japanese menu is on.
  if (prefs.use_japanese_menu) prefs.use_japanese_dlgmsg = true;
  std::string conversion = main.Text("Code_Conversion", NumberText(prefs.code_conversion), 64);
  // Only an exact "0" or "1" is kept; " 1", "5" or "x" all give 2.
  prefs.code_conversion = conversion == "0" ? 0 : conversion == "1" ? 1 : 2;
  prefs.form_kanji_code =
      KanjiCodeFromName(main.Text("Form_Kanji_Code", KanjiCodeName(prefs.form_kanji_code), 64));
  main.Boolean("JIS83", prefs.jis83);
  main.Boolean("EUC_hankana", prefs.euc_hankana);
  main.Boolean("CONV_hanzen", prefs.conv_hanzen);
  main.Boolean("Init_Refresh_Doc", prefs.init_refresh_doc);
  main.Boolean("Shift_Lbutton_Check_Anchor", prefs.shift_lbutton_check_anchor);
  main.Boolean("Tag_Attribute", prefs.tag_attribute);
  // Read into a copy so an out-of-range file value, such as 0 or 300, leaves the record's current
  // byte in place.
  int nbsp = prefs.nbsp;
  main.Int("nbsp", nbsp);
  // The value stands for one byte of document text; NUL and values beyond a byte
  // would not survive in it.
  if (nbsp >= 1 && nbsp <= 255) prefs.nbsp = nbsp;
  main.Int("Reformat_Handling", prefs.reformat_handling);
  main.Int("Anchor_Visitation_Horizon", prefs.anchor_visitation_horizon);
  main.Int("History_Expire_Days", prefs.history_expire_days);
  main.Boolean("Save_Session_History_On_Exit", prefs.save_session_history_on_exit);
  main.TextInto("Vandrel", prefs.vandrel, 256);
  // Vandrel_Count is read only when frames are named, and then clamped to 1..512; otherwise it
  // keeps its current value.
  if (!prefs.vandrel.empty()) {
    main.Int("Vandrel_Count", prefs.vandrel_count);
    prefs.vandrel_count = std::clamp(prefs.vandrel_count, 1, 512);
  }

  SectionReader services(path, "Services");
  services.Boolean("Use_QK_Shim", prefs.use_qk_shim);
  services.Boolean("Use_Async_DNS", prefs.use_async_dns);
  services.Boolean("Proxy_Cache", prefs.proxy_cache);
  services.TextInto("DDEProxyServer", prefs.dde_proxy_server, 256);
  services.Int("Load_Time_Limit", prefs.load_time_limit);
  // The upper bound is 7 * 24 * 3600 = 604800 seconds. A negative value becomes 0, which means no
  // limit.
  prefs.load_time_limit = std::clamp(prefs.load_time_limit, 0, 7 * 24 * 3600);

  SectionReader settings(path, "Settings");
  settings.Color("Anchor Color", prefs.anchor_color);
  settings.Color("Anchor Color Visited", prefs.anchor_color_visited);
  // Unlike Boolean, only "yes" turns this on; "true" gives false here.
  prefs.maximized =
      Str_EqualNoCase(settings.Text("Maximized", prefs.maximized ? "yes" : "no", 64), "yes");

  SectionReader styles(path, "Styles");
  styles.TextInto("Default_Style_Sheet", prefs.default_style_sheet, 256);

  // [Main] again: the file names and the home page.
  main.TextInto("Help_File", prefs.help_file, 260);
  // The built-in default is normalised as well when the file has no Help_File key.
  prefs.help_file = Preferences_NormaliseHelpFile(prefs.help_file);
  main.TextInto("Hotlist_File", prefs.hotlist_file, 260);
  main.TextInto("GlobHist_File", prefs.globhist_file, 260);
  main.TextInto("Home Page", prefs.home_page, 1024);

  SectionReader(path, "Document Caching").Int("Number", prefs.document_cache_number);
  SectionReader image_caching(path, "Image Caching");
  image_caching.Int("Number", prefs.image_cache_number);
  image_caching.Int("Memory", prefs.image_cache_memory_mb);
  image_caching.Boolean("Colour_Cube", prefs.image_colour_cube);

  SectionReader windows(path, "Document Windows");
  windows.Int("width", prefs.window_width);
  windows.Int("height", prefs.window_height);
  windows.Int("x", prefs.window_x);
  windows.Int("y", prefs.window_y);
  // Width and height are not checked. A position is reset when either coordinate is negative or
  // lies beyond the screen: x = 2000 on a screen 1920 wide gives -1, 0, while x equal to the width
  // is kept.
  if (prefs.window_x < 0 || prefs.window_y < 0 || prefs.window_x > screen.width ||
      prefs.window_y > screen.height) {
    prefs.window_x = -1;  // the window system places it
    prefs.window_y = 0;
  }

  // The right-hand header's default speaks the language of the dialogs just read.
  static const std::string kJapaneseHeader = platform::Sjis("ページ &p/&P");
  static const std::string kEnglishHeader = "Page &p of &P";
  // Only a header still equal to one of the two defaults is switched, so the user's own text
  // survives. This runs before header_right is read below, so a file value still overrides it.
  if (prefs.header_right == kEnglishHeader || prefs.header_right == kJapaneseHeader) {
    prefs.header_right = prefs.use_japanese_dlgmsg ? kJapaneseHeader : kEnglishHeader;
  }
  SectionReader page(path, "PageSetup");
  page.Real("image_zoom", prefs.image_zoom);
  page.Real("margin_left", prefs.margin_left);
  page.Real("margin_right", prefs.margin_right);
  page.Real("margin_top", prefs.margin_top);
  page.Real("margin_bottom", prefs.margin_bottom);
  page.TextInto("header_left", prefs.header_left, 64);
  page.TextInto("header_right", prefs.header_right, 64);
  page.TextInto("footer_left", prefs.footer_left, 64);
  page.TextInto("footer_right", prefs.footer_right, 64);

  // The custom menu and the file-type sections are read last, after the whole record.
  ReadCustomUrlMenu(prefs, path);
  Run(FileTypes().load);
}

// Writes only the keys listed here. Keys such as Temp_Directory, Help_File, nbsp, Load_Time_Limit
// and [Document Windows] are not written by this call. It returns the first write error, or else
// the result of Commit.
int Preferences_WriteAll(const Preferences& prefs, const std::string& path) {
  ProfileBatch batch(path);
  int error = 0;

  SectionWriter main(path, "Main", error);
  main.Boolean("Display Inline Images", prefs.display_inline_images);
  main.Boolean("Delete_Temp_Files_On_Exit", prefs.delete_temp_files_on_exit);
  main.Boolean("Anchor Underline", prefs.anchor_underline);
  main.Boolean("Show Toolbar", prefs.show_toolbar);
  main.Text("Home Page", prefs.home_page);
  main.Boolean("PlainText_Wrapping", prefs.plaintext_wrapping);
  main.Boolean("Use_Japanese_Menu", prefs.use_japanese_menu);
  main.Boolean("Use_Japanese_DlgMsg", prefs.use_japanese_dlgmsg);
  // Written as a number so the reader's exact "0"/"1" test sees it again.
  main.Int("Code_Conversion", prefs.code_conversion);
  main.Text("Form_Kanji_Code", KanjiCodeName(prefs.form_kanji_code));
  main.Int("Anchor_Visitation_Horizon", prefs.anchor_visitation_horizon);
  main.Int("History_Expire_Days", prefs.history_expire_days);
  main.Boolean("Save_Session_History_On_Exit", prefs.save_session_history_on_exit);

  SectionWriter(path, "Services", error).Boolean("Proxy_Cache", prefs.proxy_cache);

  SectionWriter settings(path, "Settings", error);
  settings.Color("Anchor Color", prefs.anchor_color);
  settings.Color("Anchor Color Visited", prefs.anchor_color_visited);

  SectionWriter(path, "Styles", error).Text("Default_Style_Sheet", prefs.default_style_sheet);

  SectionWriter page(path, "PageSetup", error);
  // The zoom is written in short form (70 becomes "70") and the margins in fixed form (0.75
  // becomes "0.750000"); ParseReal reads both back.
  page.Text("image_zoom", Preferences_FormatRealShort(prefs.image_zoom));
  page.Text("margin_left", Preferences_FormatRealFixed(prefs.margin_left));
  page.Text("margin_right", Preferences_FormatRealFixed(prefs.margin_right));
  page.Text("margin_top", Preferences_FormatRealFixed(prefs.margin_top));
  page.Text("margin_bottom", Preferences_FormatRealFixed(prefs.margin_bottom));
  page.Text("header_left", prefs.header_left);
  page.Text("header_right", prefs.header_right);
  page.Text("footer_left", prefs.footer_left);
  page.Text("footer_right", prefs.footer_right);

  // The save callback runs before Commit, inside the same batch as the keys above.
  Run(FileTypes().save);
  int committed = batch.Commit();
  return error != 0 ? error : committed;
}

// Only the custom menu and the file-type state are released; every other field keeps its value.
void Preferences_FreeAll(Preferences& prefs) {
  prefs.custom_url_menu.clear();
  Run(FileTypes().free_all);
}

// Writes the same position and size to [Settings] x_pos/y_pos/Width/Height and to [Document
// Windows] x/y/width/height, in a batch of its own. ReadAll takes the window back from [Document
// Windows] and Maximized from [Settings]. It returns the first write error, or else the result of
// Commit.
int Preferences_SaveFramePlacement(const std::string& path, const FramePlacement& placement) {
  ProfileBatch batch(path);
  int error = 0;
  SectionWriter settings(path, "Settings", error);
  settings.Text("Maximized", placement.maximized ? "yes" : "no");
  settings.Int("x_pos", placement.x);
  settings.Int("y_pos", placement.y);
  settings.Int("Width", placement.width);
  settings.Int("Height", placement.height);
  SectionWriter windows(path, "Document Windows", error);
  windows.Int("x", placement.x);
  windows.Int("y", placement.y);
  windows.Int("width", placement.width);
  windows.Int("height", placement.height);
  int committed = batch.Commit();
  return error != 0 ? error : committed;
}

}  // namespace kv
