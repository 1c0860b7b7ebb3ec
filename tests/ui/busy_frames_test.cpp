// The busy animation's frames: how many there are, which file names the
// preference gives (never used as a format), and which frame files may be decoded.
#include "ui/busy_frames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/prefs_guard.h"

namespace kv {
namespace {

// Exactly one %d, with an optional zero-padded width of one digit, gives a name: "%03d" with 7
// gives "007", "%02d" with 123 gives "123" since the width is a minimum; any other conversion, a
// second %d, a width without a leading zero, a two-digit or zero width, "%%" or a trailing "%"
// gives no name.
TEST(BusyFramesTest, FileNamesReplaceOnlyOneIndex) {
  const struct {
    const char* pattern;
    int index;
    const char* name;  // null: no custom frames
  } rows[] = {
      {"/anim/frame%d.bmp", 7, "/anim/frame7.bmp"},
      {"/anim/frame%03d.bmp", 7, "/anim/frame007.bmp"},
      {"/anim/frame%09d.bmp", 12, "/anim/frame000000012.bmp"},
      {"/anim/frame%02d.bmp", 123, "/anim/frame123.bmp"},
      {"%d", 0, "0"},
      {"/anim/frame.bmp", 1, nullptr},
      {"/anim/%d/frame%d.bmp", 1, nullptr},
      {"/anim/frame%s.bmp", 1, nullptr},
      {"/anim/frame%n.bmp", 1, nullptr},
      {"/anim/frame%x.bmp", 1, nullptr},
      {"/anim/frame%10d.bmp", 1, nullptr},
      {"/anim/frame%010d.bmp", 1, nullptr},
      {"/anim/frame%00d.bmp", 1, nullptr},
      {"/anim/100%%/frame%d.bmp", 1, nullptr},
      {"/anim/frame%", 1, nullptr},
      {"/anim/frame%0", 1, nullptr},
  };
  for (const auto& row : rows) {
    std::optional<std::string> name = BusyFrames_FileName(row.pattern, row.index);
    if (row.name == nullptr) {
      // Prints any name that was not expected, so the row's failure shows what was made.
      EXPECT_FALSE(name) << row.pattern << " gave " << name.value_or("");
    } else {
      EXPECT_EQ(name.value_or("(none)"), row.name) << row.pattern;
    }
  }
}

// With no pattern the count is 16 whatever the setting; with a valid pattern 600 gives 512, 0 and
// -3 give 1, 20 gives 20; a pattern the file name rules refuse gives 16, as if there were no
// custom frames.
TEST(BusyFramesTest, CountFollowsTheCustomFrames) {
  test::PrefsGuard guard;
  const struct {
    const char* vandrel;
    int count_setting;
    int count;
  } rows[] = {
      {"", 600, 16},      {"f%d.bmp", 600, 512}, {"f%d.bmp", 0, 1},
      {"f%d.bmp", -3, 1}, {"f%d.bmp", 20, 20},   {"f%s.bmp", 20, 16},
  };
  for (const auto& row : rows) {
    Prefs().vandrel = row.vandrel;
    Prefs().vandrel_count = row.count_setting;
    EXPECT_EQ(BusyFrames_Count(Prefs()), row.count)
        << "'" << row.vandrel << "' with " << row.count_setting;
  }
}

// BMP fields are little-endian: low byte first.
void Put16(std::vector<unsigned char>& b, std::size_t at, unsigned v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// A BMP of `bits` per pixel with an information header (40) or a core header (12).
std::vector<unsigned char> Bmp(int header, int width, int height, int bits) {
  // Sixteen palette entries: 3 bytes each with the core header (48), 4 bytes each with the
  // information header (64).
  const std::size_t palette = header == 12 ? 48 : 64;
  // Each row is padded to a multiple of 4 bytes: 32 pixels at 4 bits is (128 + 31) / 32 * 4 = 16
  // bytes.
  const std::size_t row = std::size_t((width * bits + 31) / 32 * 4);
  std::vector<unsigned char> b(14 + std::size_t(header) + palette + row * std::size_t(height));
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, std::uint32_t(b.size()));
  // The pixels start after the 14-byte file header, the image header and the palette.
  Put32(b, 10, std::uint32_t(14 + header + int(palette)));
  Put32(b, 14, std::uint32_t(header));
  // The core header stores width, height, planes and bits as 16-bit fields; the information header
  // stores width and height as 32 bits; its compression field at 30 stays 0.
  if (header == 12) {
    Put16(b, 18, unsigned(width));
    Put16(b, 20, unsigned(height));
    Put16(b, 22, 1);
    Put16(b, 24, unsigned(bits));
  } else {
    Put32(b, 18, std::uint32_t(width));
    Put32(b, 22, std::uint32_t(height));
    Put16(b, 26, 1);
    Put16(b, 28, unsigned(bits));
  }
  return b;
}

TEST(BusyFramesTest, OnlySoundFourBitPicturesAreDecoded) {
  auto truncated = Bmp(40, 32, 32, 4);
  // One byte short of the last pixel row.
  truncated.resize(truncated.size() - 1);
  auto compressed = Bmp(40, 32, 32, 4);
  Put32(compressed, 30, 2);
  auto not_bm = Bmp(40, 32, 32, 4);
  not_bm[1] = 'A';
  auto header_past_end = Bmp(40, 1, 1, 4);
  // A 1x1 file is 14 + 40 + 64 + 4 = 122 bytes, but a 124-byte header would end at 138.
  Put32(header_past_end, 14, 124);
  auto lying_height = Bmp(40, 32, 32, 4);
  // The height claims far more rows than the file holds.
  Put32(lying_height, 22, 0x7FFFFFFF);
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
    bool accepted;
  } rows[] = {
      {"4-bit, information header", Bmp(40, 32, 32, 4), true},
      {"4-bit, core header", Bmp(12, 32, 32, 4), true},
      {"4-bit, top-down",
       [] {
         auto b = Bmp(40, 8, 8, 4);
         // A negative height means rows stored top-down, which is still accepted.
         Put32(b, 22, std::uint32_t(-8));
         return b;
       }(),
       true},
      {"8-bit", Bmp(40, 32, 32, 8), false},
      {"one byte short", truncated, false},
      {"compressed", compressed, false},
      {"no BM signature", not_bm, false},
      {"header larger than the file", header_past_end, false},
      {"height far beyond the bytes", lying_height, false},
      {"wider than the cap", Bmp(40, kBusyFrameSideMax + 1, 1, 4), false},
      {"no pixels", Bmp(40, 0, 0, 4), false},
      {"only a file header", std::vector<unsigned char>{'B', 'M', 0, 0}, false},
  };
  // Each row's name tells which check failed.
  for (const auto& row : rows)
    EXPECT_EQ(BusyFrames_CheckBmp(row.bytes), row.accepted) << row.name;
}

}  // namespace
}  // namespace kv
