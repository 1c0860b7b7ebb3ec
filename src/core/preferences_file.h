// Reading and writing the preferences record (preferences.h) from and to the
// preferences file, kestravo.ini in the per-user directory.
//
// At start-up the record is filled with its built-in defaults, then every key is
// read with the record's current value as its default, so a missing key keeps the
// built-in value. The keys marked "written back" are written when the user confirms
// the Preferences or Page Setup dialogs, in one replacement of the file; the frame
// placement is written when the program ends. The file type sections belong to the
// file type table, which plugs its loader and saver in through FileTypeSections.
//
// Numbers are read and written without the C locale: "0.75" is a margin under every
// locale, and a margin is never written as "0,750000".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/preferences.h"

namespace kv {

// The path of the program's preferences file (set by start-up).
const std::string& Preferences_FilePath();
void Preferences_SetFilePath(std::string path);

// The size of the screen in pixels, for the check of the first frame's position.
struct ScreenSize {
  int width = 0;
  int height = 0;
};

// The file type table's part of the preferences (its own sections): defaults,
// reading, writing and freeing. Unset functions do nothing.
struct FileTypeSections {
  std::function<void()> init_defaults;
  std::function<void()> load;
  std::function<void()> save;
  std::function<void()> free_all;
};
void Preferences_SetFileTypeSections(FileTypeSections sections);

// Fills the record with the built-in defaults; the page margins are 0.75 (inches)
// for U.S. units and 2.0 (centimetres) for metric ones.
void Preferences_SetDefaults(Preferences& prefs, bool us_units);
// Reads every key of the file into the record, then the custom URL menu, then the
// file type sections.
void Preferences_ReadAll(Preferences& prefs, const std::string& path, ScreenSize screen);
// Writes every key marked as written back, then the file type sections, as one
// replacement of the file. Returns 0 or a negative errno value.
int Preferences_WriteAll(const Preferences& prefs, const std::string& path);
// Releases the custom URL menu and the file type table (shut-down).
void Preferences_FreeAll(Preferences& prefs);

// The placement of the frame that closes last, written when the program ends:
// [Settings] Maximized, x_pos, y_pos, Width, Height and [Document Windows] x, y,
// width, height, from the frame's restored rectangle.
struct FramePlacement {
  bool maximized = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
int Preferences_SaveFramePlacement(const std::string& path, const FramePlacement& placement);

// The value rules, shared with the dialogs that edit the record.
// Booleans: "yes" or "true" in any case is true, every other text false.
bool Preferences_ParseBoolean(std::string_view text);
// Colours: "red,green,blue"; a red or green outside 0..255 becomes 0, a blue outside
// 0..255 becomes 255; a missing number counts as 0 (a missing blue as 255).
std::uint32_t Preferences_ParseColor(std::string_view text);
std::string Preferences_FormatColor(std::uint32_t color);
// Reals: a decimal number at the start of the text, 0 when there is none; a text
// that is not a finite number gives `fallback`.
double Preferences_ParseReal(std::string_view text, double fallback);
// "%g" and "%f" of the C library, without its locale.
std::string Preferences_FormatRealShort(double value);
std::string Preferences_FormatRealFixed(double value);
// Help_File: ASCII letters upper case up to the last '/', lower case after it;
// double-byte characters are left as they are. help/Topics.HTM gives HELP/topics.htm.
std::string Preferences_NormaliseHelpFile(std::string_view name);

}  // namespace kv
