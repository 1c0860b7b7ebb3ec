// The font system of a Qt device (the screen, a printer, an offscreen image):
// fonts from the explicit face map, measured with QFontMetrics with full hinting
// and kerning off, so that a run is exactly as wide as its characters added up
// and drawing puts each character where layout measured it. Engine bytes become
// characters through the one mode-aware conversion of the platform layer.
#pragma once

#include <QFont>
#include <QString>
#include <string_view>
#include <vector>

#include "layout/text_measurer.h"

class QPaintDevice;

namespace kv::shell {

class QtFont final : public Font {
 public:
  QtFont(const FontSpec& spec, const QPaintDevice* device);

  const FontSpec& Spec() const override { return spec_; }
  const FontMetrics& Metrics() const override { return metrics_; }
  int Width(std::string_view bytes) const override;
  void PrefixWidths(std::string_view bytes, std::span<int> widths) const override;

  const QFont& font() const { return font_; }
  // The characters of a run as drawn (control bytes left out), with the advance
  // of each.
  void Characters(std::string_view bytes, QString& text, std::vector<int>& advances) const;

 private:
  int Advance(char32_t c) const;

  FontSpec spec_;
  QFont font_;
  const QPaintDevice* device_;
  FontMetrics metrics_;
  mutable std::vector<int> advances_;  // by character, -1 until measured
};

class QtFontSystem final : public FontSystem {
 public:
  // Fonts for `device`; null for the screen.
  explicit QtFontSystem(const QPaintDevice* device = nullptr) : device_(device) {}

 protected:
  std::unique_ptr<Font> Make(const FontSpec& spec) override;

 private:
  const QPaintDevice* device_;
};

// The program's font system for the screen.
QtFontSystem& QtFonts_Screen();

}  // namespace kv::shell
