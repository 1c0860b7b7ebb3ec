// The XBM decoder: X11 bitmaps (an array of char) and X10 ones (an array of
// short), written as C source text. 1 bits are the foreground, drawn in the
// window-text colour (black); 0 bits are transparent, so the page background
// shows through as it does behind a transparent GIF. XBM files are small text, so
// the decoder gathers the file and reads it when it is complete.
#pragma once

#include <string>

#include "images/image_decoder.h"

namespace kv {

class XbmDecoder final : public ImageDecoder {
 public:
  explicit XbmDecoder(const ImageLimits& limits = {});

  DecodeStatus Feed(std::span<const std::uint8_t> bytes) override;
  DecodeStatus Finish() override;

 private:
  ImageLimits limits_;
  std::string text_;
  DecodeStatus status_ = DecodeStatus::kNeedMore;
};

// The foreground colour of a bitmap.
inline constexpr std::uint32_t kXbmForeground = 0xFF000000u;

}  // namespace kv
