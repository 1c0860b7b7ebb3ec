// A font system without a device, for tests, benchmarks and anything else that
// lays out headless: every single byte is half as wide as the font is high and
// every double-byte character as wide as it is high, so layouts come out the same
// on every machine and can be worked out by hand.
//
// Control bytes (below 0x20) have no width, and the face "Empty" has no widths at
// all, so that the zero-width paths of layout are reachable.
#pragma once

#include "layout/text_measurer.h"

namespace kv {

// The height in pixels a FontSpec asks for: |height|, 12 when it is 0.
int FixedPitch_Size(const FontSpec& spec);

class FixedPitchFonts final : public FontSystem {
 protected:
  std::unique_ptr<Font> Make(const FontSpec& spec) override;
};

}  // namespace kv
