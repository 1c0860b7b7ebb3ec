// The fixed-pitch font system; see fixed_pitch_fonts.h.
#include "layout/fixed_pitch_fonts.h"

#include <algorithm>

#include "document/jconv.h"
#include "document/sjis.h"

namespace kv {

namespace {

class FixedPitchFont final : public Font {
 public:
  explicit FixedPitchFont(const FontSpec& spec) : spec_(spec) {
    const int size = FixedPitch_Size(spec);
    empty_ = spec.face == "Empty";
    // For example, size 12 gives ascent 10, descent 2, leading 2, a single byte 6 wide and a pair
    // 12 wide.
    metrics_.ascent = size * 5 / 6;
    metrics_.descent = size - metrics_.ascent;
    metrics_.height = size;
    metrics_.leading = size / 6;
    metrics_.average_width = empty_ ? 0 : size / 2;
    metrics_.fixed_pitch = true;
    single_ = empty_ ? 0 : size / 2;
    double_ = empty_ ? 0 : size;
  }

  const FontSpec& Spec() const override { return spec_; }
  const FontMetrics& Metrics() const override { return metrics_; }

  int Width(std::string_view bytes) const override {
    int width = 0;
    Walk(bytes, [&](std::size_t, int advance) { width += advance; });
    return width;
  }

  // widths[i] is the width through byte i, so widths needs at least bytes.size() entries. A lead
  // byte gets the width before its pair.
  void PrefixWidths(std::string_view bytes, std::span<int> widths) const override {
    int width = 0;
    Walk(bytes, [&](std::size_t i, int advance) {
      width += advance;
      widths[i] = width;
    });
  }

 private:
  // Calls `each(i, advance)` for every byte: 0 for the first byte of a pair.
  template <typename Each>
  void Walk(std::string_view bytes, Each each) const {
    // Pairs are recognised only when Jconv_Mode is non-zero; a lead byte at the end of the text is
    // measured as a single byte.
    const bool pairs = Jconv_Mode() != 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (pairs && Sjis_IsLeadByte(b) && i + 1 < bytes.size()) {
        each(i, 0);
        each(++i, double_);
      } else {
        each(i, b < 0x20 ? 0 : single_);
      }
    }
  }

  FontSpec spec_;
  FontMetrics metrics_;
  bool empty_ = false;
  int single_ = 0;
  int double_ = 0;
};

}  // namespace

int FixedPitch_Size(const FontSpec& spec) {
  const long long height = spec.height;
  if (height == 0) return 12;
  // Example: height -20 gives 20. The size is capped at 65536, and the long long keeps the
  // negation of the smallest int from overflowing.
  return static_cast<int>(std::min(height < 0 ? -height : height, 1LL << 16));
}

std::unique_ptr<Font> FixedPitchFonts::Make(const FontSpec& spec) {
  return std::make_unique<FixedPitchFont>(spec);
}

}  // namespace kv
