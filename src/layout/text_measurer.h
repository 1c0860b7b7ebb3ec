// Fonts as layout and drawing see them: a font is described by a FontSpec (face,
// height, weight, slant, decorations), made by a FontSystem for one device (the
// screen, a printer, or the fixed-pitch stand-in of the tests) and asked for its
// metrics and for the widths of runs of engine bytes.
//
// Widths add up: the width of a run equals the sum of the widths of its pieces,
// wherever it is cut between characters. Layout relies on it to measure a run once
// (all of its prefix widths in one call) and to place the pieces of a split run
// side by side exactly where the whole run would have been.
#pragma once

#include <compare>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace kv {

struct FontSpec {
  std::string face;  // engine bytes, kept whole
  // Negative: the character height in pixels; positive: the cell height; 0: the
  // device's default size.
  int height = 0;
  int weight = 400;  // 700 is bold
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool fixed_pitch = false;  // a fixed-pitch (modern) face is asked for
  int charset = 0;           // 128 when the sheet is made for Japanese dialogs

  auto operator<=>(const FontSpec&) const = default;
};

struct FontMetrics {
  int ascent = 0;
  int descent = 0;
  int height = 0;   // ascent + descent
  int leading = 0;  // external leading: the gap the font wants between lines
  int average_width = 0;
  bool fixed_pitch = false;
};

class Font {
 public:
  virtual ~Font() = default;
  virtual const FontSpec& Spec() const = 0;
  virtual const FontMetrics& Metrics() const = 0;
  // The advance of the run.
  virtual int Width(std::string_view bytes) const = 0;
  // widths[i] := the advance of bytes[0..i]. The first byte of a double-byte
  // character adds nothing; its second byte adds the character. `widths` has
  // room for bytes.size() entries.
  virtual void PrefixWidths(std::string_view bytes, std::span<int> widths) const = 0;
};

class FontSystem {
 public:
  virtual ~FontSystem() = default;
  // The font for `spec`, made on first use and kept as long as the system; null
  // when it cannot be made.
  const Font* Get(const FontSpec& spec);
  // Drops every font made so far (the mapping of faces or the text mode changed).
  void Clear() { fonts_.clear(); }

 protected:
  virtual std::unique_ptr<Font> Make(const FontSpec& spec) = 0;

 private:
  std::map<FontSpec, std::unique_ptr<Font>> fonts_;
};

}  // namespace kv
