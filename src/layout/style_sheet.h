// Style sheets: the fonts and page metrics a document is laid out and drawn with.
//
// A sheet has fourteen paragraph styles (the document's style indices, with the
// rules of document/paragraph_style.h), each with a base font, and the metrics
// layout uses (margins, the gap after a form control, the line unit, the indent
// step, the height of a rule, the width of image borders, the resolution the sheet
// is made for). A character format (bold, italic, underline, fixed, strike) turns a
// style's base font into one of 32 variants.
//
// Sheets are registered by name, program-wide, read at start-up from the [Styles]
// section of the preferences file (one font line per style: "face,Bold|NoBold,
// size,Italic|NoItalic,Underline|NoUnderline") and written back the same way. A
// printer copy of a sheet, scaled to the printer's resolution, is made on demand
// and kept under a derived name.
//
// Fonts themselves belong to a device: Style_Font asks a FontSystem for the
// variant's FontSpec, and the font system keeps what it made.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/paragraph_style.h"
#include "layout/text_measurer.h"

namespace kv {

struct Style {
  FontSpec base;
  bool wrap = true;      // long text may be cut into lines
  bool fill = true;      // white space collapses and lines are filled
  int space_before = 0;  // in line units
  int space_after = 0;
  int indent = 0;  // levels
};

struct StyleSheet {
  int left_margin = 10;
  int top_margin = 20;
  int control_gap = 4;
  int line_unit = 12;
  int indent_step = 20;
  int rule_height = 30;
  int image_border = 2;
  int resolution = 72;  // dots per inch the sheet is made for
  std::string name;
  std::array<Style, kStyleCount> styles;
};

// The name start-up always makes sure of, and the default of Default_Style_Sheet.
inline constexpr std::string_view kBuiltInSheetName = "JapaneseMSMedium";
// Sheets read from or written to a file: at most this many.
inline constexpr int kMaxStyleSheets = 256;
// Font sizes read from a font line are clamped to 0..this many points.
inline constexpr int kMaxFontPoints = 1000;

// The built-in sheet under `name`.
std::unique_ptr<StyleSheet> Style_BuiltIn(std::string_view name);
// The built-in font line of a style (engine bytes).
std::string Style_BuiltInFontLine(int style);

// A font line read at `resolution` dots per inch (the character set is left 0).
FontSpec Style_ParseFontLine(std::string_view line, int resolution);
// The font line of `font` for a sheet of `resolution` dots per inch.
std::string Style_FormatFontLine(const FontSpec& font, int resolution);

// The font of a style (its index is clamped to 0-13) in a character format
// (FormatBits): bold, italic, underline and strike-out add themselves, and fixed
// width picks the fixed-pitch face of the dialog language.
FontSpec Style_FontSpec(const StyleSheet& sheet, int style, int format);
const Font* Style_Font(const StyleSheet& sheet, int style, int format, FontSystem& fonts);

// The distance between tab stops: the width of "12345678" in the Pre font, or 20
// when that font cannot be made or has no width.
int Style_TabWidth(const StyleSheet& sheet, FontSystem& fonts);

// The registry. Sheets live until Style_FreeAll; registering a name that exists
// replaces nothing and returns the registered sheet.
const StyleSheet* Style_Find(std::string_view name);
const StyleSheet* Style_Register(std::unique_ptr<StyleSheet> sheet);
void Style_FreeAll();
// Every registered name, in the order of registration.
std::vector<std::string> Style_Names();
// A sheet for documents whose sheet is missing: the built-in one.
const StyleSheet& Style_Fallback();

// Start-up: the sheets named in [Styles] of the preferences file at `path`, then
// the built-in sheet under "JapaneseMSMedium" and under Default_Style_Sheet when
// they are missing; when one had to be made, every sheet is written back.
void Style_LoadAll(const std::string& path);
// Writes the count, the names and every font line of the sheets (the printer
// copies are made again when needed and are not written). 0 or a negative errno.
int Style_SaveAll(const std::string& path);

// The copy of sheet `name` for a printer of `dots_per_inch`, registered as
// "__<name>_Printer_<dpi>"; null when the named sheet does not exist.
const StyleSheet* Style_PrinterSheet(std::string_view name, int dots_per_inch);

}  // namespace kv
