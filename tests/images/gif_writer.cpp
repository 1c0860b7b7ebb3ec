// The test GIF writer; see gif_writer.h.
#include "images/gif_writer.h"

#include <algorithm>

namespace kv::test {

namespace {

// Appends `value` as a 16-bit little-endian word, low byte first, as GIF stores sizes; for example
// 300 gives 0x2C and then 0x01.
void Word(Bytes& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

// Returns the smallest `bits` for which 2 << bits reaches the number of RGB triplets, so the table
// is stored with 2^(bits+1) entries and `bits` is the size field of a packed byte. For example, 9
// bytes make 3 entries: 2 < 3 raises bits to 1, and 4 >= 3 stops there, giving 4 entries. An empty
// table or a one-entry table gives 0.
int TableBits(const Bytes& table) {
  int entries = static_cast<int>(table.size() / 3);
  int bits = 0;
  while ((2 << bits) < entries)
    ++bits;
  return bits;
}

}  // namespace

// Every code is written at min_code_size + 1 bits. The clear code is 2^min_code_size and the end
// code is one above it.
Bytes GifLzwBlocks(const std::vector<std::uint8_t>& indices, int min_code_size) {
  const unsigned clear = 1u << min_code_size;
  const unsigned code_size = min_code_size + 1;
  // Each literal after the first adds a table entry in the decoder; a clear code
  // comes before the table reaches the size where the code size would grow.
  const unsigned room = std::max(1u, (1u << code_size) - clear - 2);
  Bytes packed;
  std::uint32_t bits = 0;
  unsigned count = 0;
  // Packs each code into `bits` from the low end and moves out every whole byte. Between calls,
  // `count` stays below 8.
  auto put = [&](unsigned code) {
    bits |= code << count;
    count += code_size;
    while (count >= 8) {
      packed.push_back(static_cast<std::uint8_t>(bits & 0xFF));
      bits >>= 8;
      count -= 8;
    }
  };
  // Starting at `room` makes the first index come after a clear code. With min_code_size 2, the
  // clear code is 4, codes are 3 bits and room is 8 - 4 - 2 = 2, so the stream runs clear, a, b,
  // clear, c, d, and so on. std::max keeps room at 1 when min_code_size is 1.
  unsigned since_clear = room;
  for (std::uint8_t index : indices) {
    if (since_clear == room) {
      put(clear);
      since_clear = 0;
    }
    put(index);
    ++since_clear;
  }
  // The end-of-information code comes last. Any leftover bits go out as a final byte whose upper
  // bits are zero.
  put(clear + 1);
  if (count > 0) packed.push_back(static_cast<std::uint8_t>(bits & 0xFF));
  Bytes out;
  // Splits the data into sub-blocks of at most 255 bytes, each led by its length byte; 600 packed
  // bytes become blocks of 255, 255 and 90.
  for (std::size_t at = 0; at < packed.size(); at += 255) {
    std::size_t n = std::min<std::size_t>(255, packed.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), packed.begin() + at, packed.begin() + at + n);
  }
  // A zero-length block ends the image data.
  out.push_back(0);
  return out;
}

// Copies exactly six characters of `version` as the signature, so the string must hold at least
// six.
GifWriter::GifWriter(const char* version) {
  out_.assign(version, version + 6);
}

// Writes the logical screen descriptor: width, height, then a flags byte (0x80 means a global
// table follows, and the low bits give its size), followed by a zero background index and a zero
// aspect ratio.
GifWriter& GifWriter::Screen(int width, int height, Bytes global_table) {
  Word(out_, width);
  Word(out_, height);
  out_.push_back(global_table.empty() ? 0
                                      : static_cast<std::uint8_t>(0x80 | TableBits(global_table)));
  out_.push_back(0);
  out_.push_back(0);
  if (!global_table.empty()) {
    // Pads the table with zero triplets up to the power-of-two size given in the flags; 9 bytes
    // grow to 12.
    global_table.resize(3u * (2u << TableBits(global_table)), 0);
    out_.insert(out_.end(), global_table.begin(), global_table.end());
  }
  return *this;
}

// Writes the 0x21 introducer and the label, then `data` as one sub-block led by its size byte, and
// finally the zero terminator.
GifWriter& GifWriter::Extension(int label, const Bytes& data) {
  out_.push_back(0x21);
  out_.push_back(static_cast<std::uint8_t>(label));
  out_.push_back(static_cast<std::uint8_t>(data.size()));
  out_.insert(out_.end(), data.begin(), data.end());
  out_.push_back(0);
  return *this;
}

GifWriter& GifWriter::Image(const GifImage& image) {
  if (image.transparent >= 0) {
    // Graphic Control Extension data: flags 1 sets the transparency bit, the delay is zero, and
    // the last byte is the transparent index.
    Extension(0xF9, {1, 0, 0, static_cast<std::uint8_t>(image.transparent)});
  }
  // Image descriptor with the image placed at 0,0. In the packed byte below, 0x40 marks
  // interlacing.
  out_.push_back(0x2C);
  Word(out_, 0);
  Word(out_, 0);
  Word(out_, image.width);
  Word(out_, image.height);
  std::uint8_t packed = image.interlaced ? 0x40 : 0;
  Bytes table = image.local_table;
  if (!table.empty()) {
    packed |= static_cast<std::uint8_t>(0x80 | TableBits(table));
    table.resize(3u * (2u << TableBits(table)), 0);
  }
  out_.push_back(packed);
  out_.insert(out_.end(), table.begin(), table.end());
  out_.push_back(static_cast<std::uint8_t>(image.min_code_size));
  std::vector<std::uint8_t> stored = image.indices;
  if (image.interlaced) {
    // Rows go into the file in the order of the four passes.
    stored.clear();
    // The four passes take every 8th row from 0, every 8th row from 4, every 4th row from 2 and
    // every 2nd row from 1. A height of 5 stores rows 0, 4, 2, 1, 3.
    const int start[4] = {0, 4, 2, 1};
    const int step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int y = start[pass]; y < image.height; y += step[pass]) {
        auto row = image.indices.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
        stored.insert(stored.end(), row, row + image.width);
      }
    }
  }
  Bytes data = GifLzwBlocks(stored, image.min_code_size);
  out_.insert(out_.end(), data.begin(), data.end());
  return *this;
}

// 0x3B is the GIF trailer that ends the file.
GifWriter& GifWriter::Trailer() {
  out_.push_back(0x3B);
  return *this;
}

// Appends `bytes` exactly as given, with no framing.
GifWriter& GifWriter::Raw(const Bytes& bytes) {
  out_.insert(out_.end(), bytes.begin(), bytes.end());
  return *this;
}

}  // namespace kv::test
