// Builds small GIF files for the tests: a header, an optional global colour table,
// extensions and images whose indices are LZW-coded the simplest valid way (every
// index a literal code, with a clear code before the table would grow the code
// size), so each test states its pixels and gets a real file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kv::test {

using Bytes = std::vector<std::uint8_t>;

struct GifImage {
  GifImage(int width, int height, std::vector<std::uint8_t> indices)
      : width(width), height(height), indices(std::move(indices)) {}
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;  // row by row, in display order
  bool interlaced = false;
  Bytes local_table;     // RGB triplets; empty: none
  int transparent = -1;  // written as a Graphic Control Extension before the image
  int min_code_size = 2;
};

class GifWriter {
 public:
  explicit GifWriter(const char* version = "GIF89a");
  GifWriter& Screen(int width, int height, Bytes global_table = {});
  GifWriter& Extension(int label, const Bytes& data);
  GifWriter& Image(const GifImage& image);
  GifWriter& Trailer();
  GifWriter& Raw(const Bytes& bytes);
  const Bytes& Data() const { return out_; }

 private:
  Bytes out_;
};

// The LZW data of `indices` as sub-blocks, with the terminating empty block.
Bytes GifLzwBlocks(const std::vector<std::uint8_t>& indices, int min_code_size);

}  // namespace kv::test
