// The bounds every size read from an image file must pass before it sizes a
// buffer. A hostile header can ask for any width and height; the decoders refuse
// what lies outside these limits before they allocate anything.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

struct ImageLimits {
  // The largest width or height accepted.
  std::int32_t max_side = 32767;
  // The most pixels one picture may have (each is a 4-byte word): 128 MiB of pixels.
  std::int64_t max_pixels = std::int64_t{32} * 1024 * 1024;
  // What libjpeg may allocate for one file (the coefficient buffer of a
  // progressive file is the large part: a few bytes per pixel).
  std::size_t jpeg_memory = std::size_t{320} * 1024 * 1024;
  // The most scans one JPEG file may have; a progressive file has about ten, and a
  // file made of thousands of tiny scans only burns time.
  int jpeg_max_scans = 100;
  // The most compressed bytes one image may have.
  std::size_t max_file_bytes = std::size_t{64} * 1024 * 1024;
};

// True when a picture of `width` x `height` may be made.
inline bool ImageLimits_Allow(const ImageLimits& limits, std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= limits.max_side && height <= limits.max_side &&
         width * height <= limits.max_pixels;
}

}  // namespace kv
