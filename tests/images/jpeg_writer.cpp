// The test JPEG writer and reference decoder; see jpeg_writer.h. Errors end the
// test program: they would be a fault of the test itself.
#include "images/jpeg_writer.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace kv::test {

// Compresses a synthetic picture with libjpeg into a buffer that jpeg_mem_dest allocates. One
// component is written as grey, four as CMYK and anything else as RGB.
std::vector<std::uint8_t> MakeJpeg(const JpegShape& shape) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = shape.width;
  info.image_height = shape.height;
  info.input_components = shape.components;
  info.in_color_space = shape.components == 1   ? JCS_GRAYSCALE
                        : shape.components == 4 ? JCS_CMYK
                                                : JCS_RGB;
  // jpeg_set_defaults bases its choices on in_color_space, so it must come after that field is
  // set. Quality and progression then override the defaults.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, shape.quality, TRUE);
  if (shape.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(shape.width * shape.components));
  while (info.next_scanline < info.image_height) {
    int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < shape.width; ++x) {
      for (int c = 0; c < shape.components; ++c) {
        // Each sample follows a fixed pattern, so every run gives the same file; x=1, y=2, c=0
        // gives 7 + 6 + 0 + 3*5 = 28.
        row[static_cast<std::size_t>(x * shape.components + c)] =
            static_cast<JSAMPLE>((x * 7 + y * 3 + c * 80 + (x ^ y) * 5) & 0xFF);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The output is copied out before free releases the buffer that libjpeg allocated.
  std::vector<std::uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// Decodes with libjpeg itself to give the expected RGB bytes, writing each scanline straight into
// its row of `out`.
std::vector<std::uint8_t> ReferenceRgb(const std::vector<std::uint8_t>& file) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), file.size());
  jpeg_read_header(&info, TRUE);
  // Asking for RGB output must happen after jpeg_read_header and before jpeg_start_decompress for
  // libjpeg to apply it.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  std::vector<std::uint8_t> out(std::size_t(info.output_width) * info.output_height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {out.data() + std::size_t(info.output_scanline) * info.output_width * 3};
    jpeg_read_scanlines(&info, rows, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return out;
}

}  // namespace kv::test
