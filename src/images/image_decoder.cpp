// The decoders' common part and the whole-file entry; see image_decoder.h.
#include "images/image_decoder.h"

#include <new>

#include "images/gif_decoder.h"
#include "images/jpeg_decoder.h"
#include "images/xbm_decoder.h"

namespace kv {

bool ImageDecoder::MakePicture(const ImageLimits& limits, std::int64_t width, std::int64_t height) {
  if (!ImageLimits_Allow(limits, width, height)) return false;
  // The size is within the limits, so only the memory itself can fail here; that
  // failure stays inside this module as a refused picture.
  try {
    picture_.pixels.assign(static_cast<std::size_t>(width * height), 0u);
  } catch (const std::bad_alloc&) {
    picture_ = {};
    return false;
  }
  picture_.width = static_cast<std::int32_t>(width);
  picture_.height = static_cast<std::int32_t>(height);
  return true;
}

std::unique_ptr<ImageDecoder> ImageDecoder_New(ImageKind kind, const ImageLimits& limits) {
  switch (kind) {
    case ImageKind::kGif:
      return std::make_unique<GifDecoder>(limits);
    case ImageKind::kJpeg:
      return std::make_unique<JpegDecoder>(limits);
    case ImageKind::kXbm:
      return std::make_unique<XbmDecoder>(limits);
  }
  return nullptr;
}

DecodedImage Image_Decode(ImageKind kind, std::span<const std::uint8_t> file,
                          const ImageLimits& limits) {
  std::unique_ptr<ImageDecoder> decoder = ImageDecoder_New(kind, limits);
  DecodedImage result;
  result.status = decoder->Feed(file);
  if (result.status == DecodeStatus::kNeedMore) result.status = decoder->Finish();
  if (result.status != DecodeStatus::kFailed) result.picture = decoder->TakePicture();
  return result;
}

}  // namespace kv
