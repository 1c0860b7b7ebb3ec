// What the three decoders (GIF, JPEG, XBM) have in common: they are fed a file
// block by block as it arrives, write its rows straight into a platform::Picture
// (32-bit premultiplied words, rows top-down), and say when they are done.
//
// The picture is made, filled with transparent pixels, as soon as the file's
// header gives the size; rows not decoded yet keep that fill, so a picture that
// is still arriving, or whose file was cut short, shows the page background where
// it has no data. No uninitialised pixel ever reaches the picture.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "images/image_limits.h"
#include "platform/picture.h"

namespace kv {

enum class ImageKind { kGif, kJpeg, kXbm };

enum class DecodeStatus {
  kNeedMore,  // wants more data
  kDone,      // the picture is complete
  kPartial,   // the file ended early or is corrupt past some pixels: the rest is fill
  kFailed,    // no picture: not this format, too large, or nothing decodable
};

class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;

  // The next bytes of the file. Once the answer is not kNeedMore, further bytes are
  // ignored and the same answer is given.
  virtual DecodeStatus Feed(std::span<const std::uint8_t> bytes) = 0;
  // No more data will come: the final answer (never kNeedMore).
  virtual DecodeStatus Finish() = 0;

  // True once the picture has its size (and its fill).
  bool SizeKnown() const { return picture_.width > 0; }
  const platform::Picture& Picture() const { return picture_; }
  platform::Picture TakePicture() { return std::move(picture_); }
  // Grows whenever pixels were written; a caller redraws when it changed.
  std::int64_t Progress() const { return progress_; }

 protected:
  // Makes the picture, every pixel transparent; false when the limits refuse the
  // size or the memory cannot be had.
  bool MakePicture(const ImageLimits& limits, std::int64_t width, std::int64_t height);

  platform::Picture picture_;
  std::int64_t progress_ = 0;
};

std::unique_ptr<ImageDecoder> ImageDecoder_New(ImageKind kind, const ImageLimits& limits = {});

// A whole file at once: the status and the picture (empty when kFailed).
struct DecodedImage {
  DecodeStatus status = DecodeStatus::kFailed;
  platform::Picture picture;
};
DecodedImage Image_Decode(ImageKind kind, std::span<const std::uint8_t> file,
                          const ImageLimits& limits = {});

// 0xAARRGGBB of an opaque colour.
inline constexpr std::uint32_t Opaque(unsigned r, unsigned g, unsigned b) {
  return 0xFF000000u | r << 16 | g << 8 | b;
}

}  // namespace kv
