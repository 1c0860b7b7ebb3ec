// A decoded picture as the engine hands it to the painter: 32-bit pixels, one
// word per pixel as 0xAARRGGBB with premultiplied alpha (fully transparent is 0),
// rows top-down with no padding. That is the word layout Qt draws directly on
// this platform, so the shell wraps the pixels without converting or copying
// them. Decoders write rows in place as data arrives; rows not yet decoded hold
// the fill they were given when the picture was sized.
#pragma once

#include <cstdint>
#include <vector>

namespace kv::platform {

struct Picture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;  // width * height words

  std::uint32_t* Row(std::int32_t y) { return pixels.data() + std::size_t(y) * std::size_t(width); }
  const std::uint32_t* Row(std::int32_t y) const {
    return pixels.data() + std::size_t(y) * std::size_t(width);
  }
};

}  // namespace kv::platform
