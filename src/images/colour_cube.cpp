// The colour cube dither; see colour_cube.h. Integer arithmetic throughout, with
// divisions that truncate toward zero, so a flat colour between two levels comes
// out as a regular alternation of its two neighbours.
#include "images/colour_cube.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kv {

namespace {

int Channel(std::uint32_t colour, int c) {
  return static_cast<int>(colour >> (16 - 8 * c) & 0xFF);
}

}  // namespace

int Cube_Index(std::uint32_t colour) {
  return Channel(colour, 0) / kCubeStep * 36 + Channel(colour, 1) / kCubeStep * 6 +
         Channel(colour, 2) / kCubeStep;
}

void Picture_DitherToCube(platform::Picture& picture) {
  const int width = picture.width;
  // Per channel: the errors for the next row (one extra slot on each side), the
  // error carried to the right and the 1/16 share carried diagonally.
  std::array<std::vector<int>, 3> below;
  for (auto& row : below)
    row.assign(static_cast<std::size_t>(width) + 2, 0);
  for (int y = 0; y < picture.height; ++y) {
    std::array<std::vector<int>, 3> next;
    for (auto& row : next)
      row.assign(static_cast<std::size_t>(width) + 2, 0);
    std::array<int, 3> right{};
    std::array<int, 3> diagonal{};
    std::uint32_t* row = picture.Row(y);
    for (int x = 0; x < width; ++x) {
      std::size_t col = static_cast<std::size_t>(x) + 1;
      if (row[x] >> 24 == 0) {
        for (int c = 0; c < 3; ++c) {
          right[c] = 0;
          diagonal[c] = 0;
          next[c][col] = 0;
        }
        continue;
      }
      std::array<int, 3> level{};
      for (int c = 0; c < 3; ++c) {
        int value = Channel(row[x], c) + below[c][col] + right[c];
        level[c] = std::clamp((value + 25) / kCubeStep, 0, kCubeLevels - 1);
        int error = value - level[c] * kCubeStep;
        next[c][col - 1] += error * 3 / 16;
        next[c][col] = diagonal[c] + error * 5 / 16;
        right[c] = error - error * 9 / 16;
        diagonal[c] = error / 16;
      }
      row[x] = 0xFF000000u | static_cast<std::uint32_t>(level[0] * kCubeStep) << 16 |
               static_cast<std::uint32_t>(level[1] * kCubeStep) << 8 |
               static_cast<std::uint32_t>(level[2] * kCubeStep);
    }
    below = std::move(next);
  }
}

}  // namespace kv
