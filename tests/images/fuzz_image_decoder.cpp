// Fuzz target of one image decoder, chosen at build time (KV_FUZZ_KIND). The first
// byte of an input picks how it is used: as a whole file, or as the body of a
// file whose valid header is put in front (so random bytes reach the LZW codes,
// the entropy-coded data and the bitmap values); the second byte sets the size
// of the blocks it is fed in. Limits are small, so a hostile size is refused at
// once instead of costing the run its memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "images/image_decoder.h"

namespace {

using kv::ImageKind;

std::vector<std::uint8_t> Prefix(ImageKind kind) {
  switch (kind) {
    case ImageKind::kGif:
      // 16 x 16, a 4-colour table, an interlaced image, minimum code size 2.
      return {'G', 'I', 'F', '8',  '9', 'a', 16,  0, 16, 0, 0x81, 0,    0,    255, 0,
              0,   0,   255, 0,    0,   0,   255, 9, 9,  9, 0x21, 0xF9, 4,    1,   0,
              0,   3,   0,   0x2C, 0,   0,   0,   0, 16, 0, 16,   0,    0x40, 2};
    case ImageKind::kJpeg:
      // Start of image, a quantisation table, an 8 x 8 grey baseline frame, the
      // standard DC and AC luminance tables would follow; random Huffman tables
      // are as good a test as any.
      return {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0,    1,    1, 1,  1, 1, 1, 1, 1, 1, 1, 1,    1, 1, 1,
              1,    1,    1,    1,    1, 1,  1,    1,    1, 1,  1, 1, 1, 1, 1, 1, 1, 1,    1, 1, 1,
              1,    1,    1,    1,    1, 1,  1,    1,    1, 1,  1, 1, 1, 1, 1, 1, 1, 1,    1, 1, 1,
              1,    1,    1,    1,    1, 1,  0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 8, 1, 1, 0x11, 0};
    case ImageKind::kXbm: {
      std::string text = "#define f_width 13\n#define f_height 5\nstatic char f_bits[] = {";
      return {text.begin(), text.end()};
    }
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto kind = static_cast<ImageKind>(KV_FUZZ_KIND);
  std::vector<std::uint8_t> file;
  if (data[0] & 1) file = Prefix(kind);
  file.insert(file.end(), data + 2, data + size);

  kv::ImageLimits limits;
  limits.max_pixels = 1 << 20;
  limits.jpeg_memory = 16 << 20;
  limits.max_file_bytes = 1 << 20;
  std::size_t block = data[1] == 0 ? file.size() + 1 : data[1];
  auto decoder = kv::ImageDecoder_New(kind, limits);
  kv::DecodeStatus status = kv::DecodeStatus::kNeedMore;
  for (std::size_t at = 0; at < file.size() && status == kv::DecodeStatus::kNeedMore; at += block) {
    std::size_t n = block < file.size() - at ? block : file.size() - at;
    status = decoder->Feed({file.data() + at, n});
  }
  if (status == kv::DecodeStatus::kNeedMore) status = decoder->Finish();
  // Every pixel of a picture must have been written: reading them all lets the
  // sanitizers see any that were not.
  std::uint32_t sum = 0;
  for (std::uint32_t p : decoder->Picture().pixels)
    sum += p;
  return static_cast<int>(sum & 0);
}
