// Fonts of a Qt device; see qt_fonts.h.
#include "shell/qt_fonts.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <cstdlib>

#include "core/preferences.h"
#include "platform/text_codec.h"
#include "shell/font_map.h"

namespace kv::shell {

namespace {

// Upper bound for a font's pixel size in MakeQFont.
constexpr int kMaxPixels = 1000;

struct Reading {
  platform::TextMode mode;
  unsigned char nbsp;
};

// The preferences are read on every measurement, so a change to code conversion or to the nbsp
// byte applies to the next one.
Reading CurrentReading() {
  const Preferences& prefs = Prefs();
  return {platform::TextModeFor(prefs.code_conversion), static_cast<unsigned char>(prefs.nbsp)};
}

QFont MakeQFont(const FontSpec& spec) {
  QFont font;
  font.setFamilies(FontMap_Families(spec));
  // A negative height counts by its magnitude, negated after widening. Worked cases: -16 gives 16,
  // 0 gives 12, and 5000 is clamped to 1000.
  const long long height = spec.height < 0 ? -static_cast<long long>(spec.height) : spec.height;
  font.setPixelSize(
      static_cast<int>(std::clamp<long long>(height == 0 ? 12 : height, 1, kMaxPixels)));
  // Only weights of 700 and up are bold, so 600 draws normal.
  font.setWeight(spec.weight >= 700 ? QFont::Bold : QFont::Normal);
  font.setItalic(spec.italic);
  font.setUnderline(spec.underline);
  font.setStrikeOut(spec.strike);
  font.setFixedPitch(spec.fixed_pitch);
  // Whole-pixel advances that do not depend on the neighbours: piecewise widths
  // add up, and a line is drawn where it was measured.
  font.setKerning(false);
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setStyleStrategy(QFont::PreferMatch);
  return font;
}

}  // namespace

QtFont::QtFont(const FontSpec& spec, const QPaintDevice* device)
    : spec_(spec), font_(MakeQFont(spec)), device_(device) {
  // With no device, the metrics are those of the default paint device.
  const QFontMetrics fm = device_ ? QFontMetrics(font_, device_) : QFontMetrics(font_);
  metrics_.ascent = fm.ascent();
  metrics_.descent = fm.descent();
  // The height excludes leading, and a negative leading is kept as 0.
  metrics_.height = fm.ascent() + fm.descent();
  metrics_.leading = std::max(fm.leading(), 0);
  metrics_.average_width = fm.averageCharWidth();
  // QFontInfo reports the pitch of the font actually matched, which may differ from
  // `spec.fixed_pitch`.
  metrics_.fixed_pitch = QFontInfo(font_).fixedPitch();
}

int QtFont::Advance(char32_t c) const {
  // Control characters have no width, and Characters drops them too, so measuring and drawing
  // agree.
  if (c < 0x20) return 0;
  if (c < 0x10000) {
    // A 65536-entry table is allocated on the first BMP character. An entry of -1 means not yet
    // measured; the table is mutable so that const calls fill it.
    if (advances_.empty()) advances_.assign(0x10000, -1);
    int& cached = advances_[c];
    if (cached < 0) {
      const QFontMetrics fm = device_ ? QFontMetrics(font_, device_) : QFontMetrics(font_);
      cached = std::max(fm.horizontalAdvance(QChar(static_cast<char16_t>(c))), 0);
    }
    return cached;
  }
  // Characters beyond the BMP are measured on every call as a surrogate pair and never cached.
  const QFontMetrics fm = device_ ? QFontMetrics(font_, device_) : QFontMetrics(font_);
  return std::max(fm.horizontalAdvance(QString::fromUcs4(&c, 1)), 0);
}

int QtFont::Width(std::string_view bytes) const {
  const Reading r = CurrentReading();
  int width = 0;
  for (std::size_t pos = 0; pos < bytes.size();)
    width += Advance(platform::EngineNextChar(bytes, pos, r.mode, r.nbsp));
  return width;
}

// `widths` needs at least `bytes.size()` entries, and entry i becomes the width up to and
// including byte i. Example: "A" (8 px) followed by a two-byte character (16 px) gives {8, 8, 24}.
void QtFont::PrefixWidths(std::string_view bytes, std::span<int> widths) const {
  const Reading r = CurrentReading();
  int width = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t start = pos;
    const int before = width;
    width += Advance(platform::EngineNextChar(bytes, pos, r.mode, r.nbsp));
    // The first byte of a pair adds nothing; the last one the whole character.
    for (std::size_t i = start; i + 1 < pos; ++i)
      widths[i] = before;
    // `pos - 1` is the character's last byte.
    widths[pos - 1] = width;
  }
}

void QtFont::Characters(std::string_view bytes, QString& text, std::vector<int>& advances) const {
  const Reading r = CurrentReading();
  text.clear();
  advances.clear();
  for (std::size_t pos = 0; pos < bytes.size();) {
    const char32_t c = platform::EngineNextChar(bytes, pos, r.mode, r.nbsp);
    if (c < 0x20) continue;
    // A BMP character is one QChar and any other is a surrogate pair. Each character gets one
    // advance, so `advances` can be shorter than `text`.
    text += c < 0x10000 ? QString(QChar(static_cast<char16_t>(c))) : QString::fromUcs4(&c, 1);
    advances.push_back(Advance(c));
  }
}

std::unique_ptr<Font> QtFontSystem::Make(const FontSpec& spec) {
  return std::make_unique<QtFont>(spec, device_);
}

QtFontSystem& QtFonts_Screen() {
  // One shared instance with a null device, that is, the screen.
  static QtFontSystem fonts;
  return fonts;
}

}  // namespace kv::shell
