// Built-in sheet, font lines and font variants; see style_sheet.h.
#include "layout/style_sheet.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "core/preferences.h"
#include "core/str.h"
#include "document/element.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

// The built-in font lines, written as text and turned into engine bytes once.
struct BuiltInLines {
  std::array<std::string, kStyleCount> lines;
  // This face also replaces the face of fixed-format text when dialogs are Japanese.
  std::string gothic;  // the fixed-pitch face of Japanese dialogs
};

const BuiltInLines& Lines() {
  // The lines are built once, on the first call, with the face names turned into engine bytes by
  // platform::Sjis.
  static const BuiltInLines built = [] {
    const std::string mincho = platform::Sjis("ＭＳ 明朝");
    const std::string gothic = platform::Sjis("ＭＳ ゴシック");
    BuiltInLines b;
    b.gothic = gothic;
    auto line = [](const std::string& face, std::string_view rest) {
      return face + "," + std::string(rest);
    };
    b.lines[STYLE_NORMAL] = line(mincho, "NoBold,12,NoItalic,NoUnderline");
    b.lines[1] = line(gothic, "Bold,18,NoItalic,NoUnderline");
    b.lines[2] = line(gothic, "Bold,16,NoItalic,NoUnderline");
    b.lines[3] = line(gothic, "NoBold,16,NoItalic,NoUnderline");
    b.lines[4] = line(gothic, "Bold,14,NoItalic,NoUnderline");
    b.lines[5] = line(gothic, "NoBold,14,NoItalic,NoUnderline");
    b.lines[6] = line(gothic, "Bold,14,NoItalic,NoUnderline");
    b.lines[7] = line(gothic, "NoBold,14,NoItalic,NoUnderline");
    // These four styles share one line, the gothic face at 12 points.
    for (int s : {STYLE_LISTING, STYLE_XMP, STYLE_PLAINTEXT, STYLE_PRE})
      b.lines[static_cast<std::size_t>(s)] = line(gothic, "NoBold,12,NoItalic,NoUnderline");
    b.lines[STYLE_ADDRESS] = line(mincho, "NoBold,12,Italic,NoUnderline");
    b.lines[STYLE_BLOCKQUOTE] = line(mincho, "NoBold,12,Italic,NoUnderline");
    return b;
  }();
  return built;
}

std::string_view Trim(std::string_view s) {
  // Only spaces and tabs are trimmed.
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

// The next comma-separated field of `rest`, trimmed; nullopt when none is left.
std::optional<std::string_view> NextField(std::string_view& rest, bool& done) {
  // Once the last field has been handed out, done is set and later calls return nullopt: "a,b"
  // gives "a", then "b", then nullopt, and an empty line gives one empty field.
  if (done) return std::nullopt;
  const std::size_t comma = rest.find(',');
  std::string_view field = rest.substr(0, comma);
  if (comma == std::string_view::npos) {
    done = true;
  } else {
    rest.remove_prefix(comma + 1);
  }
  return Trim(field);
}

int Points(std::string_view word) {
  // Only leading digits count: "12pt" gives 12, and a word with no digits leaves value 0, since
  // from_chars on an empty range does not change it. An overflow becomes the maximum, and the
  // result is always 0 to kMaxFontPoints.
  std::size_t digits = 0;
  while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9')
    ++digits;
  long long value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + digits, value);
  (void)end;
  if (error == std::errc::result_out_of_range) value = kMaxFontPoints;
  return static_cast<int>(std::clamp<long long>(value, 0, kMaxFontPoints));
}

int ClampedResolution(int resolution) {
  return resolution > 0 ? resolution : 72;
}

}  // namespace

std::string Style_BuiltInFontLine(int style) {
  // An index out of range is clamped to the first or last style.
  return Lines().lines[static_cast<std::size_t>(std::clamp(style, 0, kStyleCount - 1))];
}

std::unique_ptr<StyleSheet> Style_BuiltIn(std::string_view name) {
  auto sheet = std::make_unique<StyleSheet>();
  sheet->name = std::string(name);
  const int charset = Prefs().use_japanese_dlgmsg ? 128 : 0;
  for (int s = 0; s < kStyleCount; ++s) {
    const StyleRules& rules = Style_Rules(s);
    Style& style = sheet->styles[static_cast<std::size_t>(s)];
    // A new sheet has resolution 72, so the built-in point sizes become heights of the same number
    // of dots.
    style.base = Style_ParseFontLine(Style_BuiltInFontLine(s), sheet->resolution);
    style.base.charset = charset;
    // The layout rules come from Style_Rules and not from the font line.
    style.wrap = rules.wrap;
    style.fill = rules.fill;
    style.space_before = rules.space_before;
    style.space_after = rules.space_after;
    style.indent = rules.indent;
  }
  return sheet;
}

FontSpec Style_ParseFontLine(std::string_view line, int resolution) {
  FontSpec font;
  bool done = false;
  std::string_view rest = line;
  // Fields are read in order, and a line that stops early leaves the later attributes at their
  // FontSpec defaults.
  if (auto face = NextField(rest, done)) font.face = std::string(*face);
  if (auto weight = NextField(rest, done))
    font.weight = Str_StartsWithNoCase(*weight, "Bold") ? 700 : 400;
  if (auto size = NextField(rest, done))
    font.height = -(ClampedResolution(resolution) * Points(*size) / 72);
  // "NoItalic" does not start with "Italic", so it reads as false; the same holds for
  // "NoUnderline".
  if (auto italic = NextField(rest, done)) font.italic = Str_StartsWithNoCase(*italic, "Italic");
  if (auto underline = NextField(rest, done))
    font.underline = Str_StartsWithNoCase(*underline, "Underline");
  return font;
}

std::string Style_FormatFontLine(const FontSpec& font, int resolution) {
  // The absolute value is taken in long long so that negating the most negative int cannot
  // overflow.
  const long long height = font.height < 0 ? -static_cast<long long>(font.height) : font.height;
  const long long r = ClampedResolution(resolution);
  // Rounding up lets a parsed line survive a round trip: -13 at 96 dpi gives (936 + 95) / 96 = 10
  // points, which parses back to -13.
  const long long points = (height * 72 + r - 1) / r;  // rounded up
  std::string line = font.face;
  // Any weight of 700 or more is written as Bold.
  line += font.weight >= 700 ? ",Bold," : ",NoBold,";
  line += std::to_string(points);
  line += font.italic ? ",Italic," : ",NoItalic,";
  line += font.underline ? "Underline" : "NoUnderline";
  return line;
}

FontSpec Style_FontSpec(const StyleSheet& sheet, int style, int format) {
  // The format bits only add attributes to the clamped style's base font; none is ever removed.
  FontSpec font =
      sheet.styles[static_cast<std::size_t>(std::clamp(style, 0, kStyleCount - 1))].base;
  if (format & FORMAT_BOLD) font.weight = 700;
  if (format & FORMAT_UNDERLINE) font.underline = true;
  if (format & FORMAT_ITALIC) font.italic = true;
  if (format & FORMAT_STRIKE) font.strike = true;
  if (format & FORMAT_FIXED) {
    font.fixed_pitch = true;
    // Fixed format replaces only the face and keeps the style's size and other attributes.
    font.face = Prefs().use_japanese_dlgmsg ? Lines().gothic : std::string("Courier New");
  }
  return font;
}

const Font* Style_Font(const StyleSheet& sheet, int style, int format, FontSystem& fonts) {
  // The FontSystem owns the returned font, and the result may be null.
  return fonts.Get(Style_FontSpec(sheet, style, format));
}

int Style_TabWidth(const StyleSheet& sheet, FontSystem& fonts) {
  const Font* pre = Style_Font(sheet, STYLE_PRE, 0, fonts);
  // A null font or a width of 0 gives 20.
  const int width = pre ? pre->Width("12345678") : 0;
  return width > 0 ? width : 20;
}

}  // namespace kv
