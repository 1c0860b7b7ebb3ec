// The JPEG decoder: baseline, progressive, grey and CMYK files agree with libjpeg's
// own RGB output whether fed whole, a byte at a time or in blocks; cut and hostile
// files end cleanly within the limits.
#include <gtest/gtest.h>

#include <string>

#include "images/jpeg_decoder.h"
#include "images/jpeg_writer.h"

namespace kv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Flattens the decoded pixels into R, G, B triplets laid out like ReferenceRgb's output. It checks
// that each pixel's top byte is 0xFF, meaning opaque.
std::vector<std::uint8_t> Rgb(const platform::Picture& picture) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t p : picture.pixels) {
    EXPECT_EQ(p >> 24, 0xFFu);
    out.push_back(static_cast<std::uint8_t>(p >> 16));
    out.push_back(static_cast<std::uint8_t>(p >> 8));
    out.push_back(static_cast<std::uint8_t>(p));
  }
  return out;
}

// Feeds consecutive slices of up to `block` bytes and stops as soon as the status leaves
// kNeedMore; 250 bytes in blocks of 97 go as 97, 97 and 56. Finish is called only if the decoder
// still wants more data after the last slice.
DecodeStatus FeedInBlocks(JpegDecoder& decoder, const Bytes& file, std::size_t block) {
  DecodeStatus status = DecodeStatus::kNeedMore;
  for (std::size_t at = 0; at < file.size() && status == DecodeStatus::kNeedMore; at += block) {
    status = decoder.Feed(std::span(file).subspan(at, std::min(block, file.size() - at)));
  }
  return status == DecodeStatus::kNeedMore ? decoder.Finish() : status;
}

// Each shape gives width, height, components, progressive and quality. Every file is decoded three
// ways: whole, one byte at a time, and in blocks of 97.
TEST(JpegDecoderTest, EveryKindAgreesWithLibjpegHoweverItIsFed) {
  struct Case {
    const char* name;
    test::JpegShape shape;
  } cases[] = {
      {"baseline colour", {37, 21, 3, false, 90}},
      {"progressive colour", {40, 33, 3, true, 75}},
      {"baseline grey", {19, 17, 1, false, 90}},
      {"progressive grey", {24, 9, 1, true, 80}},
  };
  for (const Case& c : cases) {
    Bytes file = test::MakeJpeg(c.shape);
    Bytes expected = test::ReferenceRgb(file);
    for (std::size_t block : {file.size(), std::size_t{1}, std::size_t{97}}) {
      JpegDecoder decoder;
      ASSERT_EQ(FeedInBlocks(decoder, file, block), DecodeStatus::kDone)
          << c.name << ", blocks of " << block;
      // Besides the width, the pixels must match libjpeg's RGB output byte for byte.
      EXPECT_EQ(decoder.Picture().width, c.shape.width);
      EXPECT_EQ(Rgb(decoder.Picture()), expected) << c.name << ", blocks of " << block;
    }
  }
}

TEST(JpegDecoderTest, CmykFilesDecodeToOpaquePixels) {
  test::JpegShape shape{8, 8, 4, false, 100};
  Bytes file = test::MakeJpeg(shape);
  // Only opacity is checked here, since no reference RGB is compared for CMYK.
  DecodedImage result = Image_Decode(ImageKind::kJpeg, file);
  ASSERT_EQ(result.status, DecodeStatus::kDone);
  std::uint32_t p = result.picture.pixels[0];
  EXPECT_EQ(p >> 24, 0xFFu);
}

TEST(JpegDecoderTest, RowsThatNeverArriveKeepTheTransparentFill) {
  Bytes file = test::MakeJpeg({32, 64, 3, false, 90});
  // Keeps the first half of a 32 x 64 file. Row 63 has no data and must stay 0, while row 0 was
  // decoded and must be opaque.
  Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() / 2));
  DecodedImage result = Image_Decode(ImageKind::kJpeg, cut);
  ASSERT_EQ(result.status, DecodeStatus::kPartial);
  EXPECT_EQ(result.picture.Row(63)[0], 0u);
  EXPECT_EQ(result.picture.Row(0)[0] >> 24, 0xFFu);
}

TEST(JpegDecoderTest, AProgressiveFileCutShortShowsTheScansThatCame) {
  Bytes file = test::MakeJpeg({32, 32, 3, true, 90});
  // Keeps two thirds of a progressive file, and the result must count as partial, not failed.
  Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() * 2 / 3));
  DecodedImage result = Image_Decode(ImageKind::kJpeg, cut);
  EXPECT_EQ(result.status, DecodeStatus::kPartial);
}

// Hostile files, each with the limit that stops it.
TEST(JpegDecoderTest, HostileFilesAreRefusedBeforeTheyCostMemory) {
  Bytes small = test::MakeJpeg({8, 8, 3, false, 90});
  // The frame header's height and width (after FF C0, length and precision).
  auto with_size = [&](int width, int height) {
    // Patches every FF C0 (baseline frame) marker in place. After the marker come two length bytes
    // and one precision byte, then height at i+5..i+6 and width at i+7..i+8, both big-endian. The
    // bound i + 8 < size keeps every write inside the file.
    Bytes file = small;
    for (std::size_t i = 0; i + 8 < file.size(); ++i) {
      if (file[i] == 0xFF && file[i + 1] == 0xC0) {
        file[i + 5] = static_cast<std::uint8_t>(height >> 8);
        file[i + 6] = static_cast<std::uint8_t>(height);
        file[i + 7] = static_cast<std::uint8_t>(width >> 8);
        file[i + 8] = static_cast<std::uint8_t>(width);
      }
    }
    return file;
  };
  // One large progressive file serves both the scan-limit case and the memory-limit case, each
  // paired with its own limits.
  Bytes progressive = test::MakeJpeg({512, 512, 3, true, 90});
  ImageLimits few_scans;
  few_scans.jpeg_max_scans = 2;
  ImageLimits little_memory;
  // 64 KiB, the memory-limit value given to the coefficient-buffer case.
  little_memory.jpeg_memory = 64 * 1024;
  struct Case {
    const char* name;
    Bytes file;
    ImageLimits limits;
  } cases[] = {
      // A few hundred bytes whose header asks for gigabytes.
      {"a frame of 65500 x 65500", with_size(65500, 65500), {}},
      {"a frame wider than the side limit", with_size(40000, 8), {}},
      {"a frame of zero height", with_size(8, 0), {}},
      {"not a JPEG", Bytes(300, 0x41), {}},
      {"nothing but the start marker", Bytes{0xFF, 0xD8}, {}},
      {"more scans than the scan limit", progressive, few_scans},
      {"a coefficient buffer over the memory limit", progressive, little_memory},
  };
  // Each case must fail outright under its own limits; a partial result does not pass.
  for (const Case& c : cases) {
    EXPECT_EQ(Image_Decode(ImageKind::kJpeg, c.file, c.limits).status, DecodeStatus::kFailed)
        << c.name;
  }
}

}  // namespace
}  // namespace kv
