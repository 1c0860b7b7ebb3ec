// kv_image_decode: decodes one image file with the browser's decoders, for the
// comparison with the reference decoders and for the benchmark.
//
//   kv_image_decode gif|jpeg|xbm FILE [OUT]
//
// Prints "STATUS WIDTH HEIGHT" and, with OUT, writes the pixels there as RGBA
// bytes, rows top-down (transparent pixels are 0, 0, 0, 0). Without OUT the
// picture only goes to memory, which is what the benchmark measures.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "images/image_decoder.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kv_image_decode gif|jpeg|xbm FILE [OUT]\n");
    return 2;
  }
  std::string kind_name = argv[1];
  kv::ImageKind kind = kind_name == "gif"    ? kv::ImageKind::kGif
                       : kind_name == "jpeg" ? kv::ImageKind::kJpeg
                                             : kv::ImageKind::kXbm;
  // One read of the whole file, as the image cache holds it.
  std::ifstream in(argv[2], std::ios::binary | std::ios::ate);
  if (!in) {
    std::fprintf(stderr, "kv_image_decode: cannot read %s\n", argv[2]);
    return 2;
  }
  std::vector<std::uint8_t> file(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size()));
  kv::DecodedImage result = kv::Image_Decode(kind, file);
  const char* names[] = {"need-more", "done", "partial", "failed"};
  std::printf("%s %d %d\n", names[static_cast<int>(result.status)], result.picture.width,
              result.picture.height);
  if (argc > 3) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(result.picture.pixels.size() * 4);
    for (std::uint32_t p : result.picture.pixels) {
      rgba.push_back(static_cast<std::uint8_t>(p >> 16));
      rgba.push_back(static_cast<std::uint8_t>(p >> 8));
      rgba.push_back(static_cast<std::uint8_t>(p));
      rgba.push_back(static_cast<std::uint8_t>(p >> 24));
    }
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(rgba.data()),
              static_cast<std::streamsize>(rgba.size()));
    if (!out) return 2;
  }
  return result.status == kv::DecodeStatus::kFailed ? 1 : 0;
}
