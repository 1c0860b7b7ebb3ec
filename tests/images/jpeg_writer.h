// Makes JPEG files for the tests with libjpeg's own compressor, so each test can
// state the picture it wants (grey, colour, CMYK, progressive) without binary
// fixtures.
#pragma once

#include <cstdint>
#include <vector>

namespace kv::test {

struct JpegShape {
  int width = 16;
  int height = 16;
  int components = 3;  // 1 grey, 3 RGB, 4 CMYK
  bool progressive = false;
  int quality = 90;
};

// Samples are made from x and y, so every picture has detail in every block.
std::vector<std::uint8_t> MakeJpeg(const JpegShape& shape);

// The reference: the same file decoded by libjpeg to RGB triplets (grey values
// repeated three times), row by row.
std::vector<std::uint8_t> ReferenceRgb(const std::vector<std::uint8_t>& file);

}  // namespace kv::test
