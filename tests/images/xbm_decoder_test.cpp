// The XBM decoder against a table of small bitmaps, good and broken.
#include <gtest/gtest.h>

#include <string>

#include "images/xbm_decoder.h"

namespace kv {
namespace {

// Shorthand for a set pixel in the expected vectors; every pixel that is not set is written as 0.
constexpr std::uint32_t B = kXbmForeground;

// One table row: a width of 0 makes the loop check the status alone, and an empty pixel vector
// checks the size but not the pixels.
struct XbmCase {
  const char* name;
  std::string text;
  DecodeStatus status;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels = {};
};

// Decodes the text twice: whole through Image_Decode, and one byte per Feed into a fresh
// XbmDecoder. Both must end with the same status, so a token split at any byte gives the same
// verdict. Only the whole decode's picture is returned and compared.
DecodedImage DecodeText(const std::string& text) {
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  DecodedImage whole = Image_Decode(ImageKind::kXbm, bytes);
  XbmDecoder bytewise;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytewise.Feed(bytes.subspan(i, 1));
  EXPECT_EQ(bytewise.Finish(), whole.status) << "fed a byte at a time";
  return whole;
}

TEST(XbmDecoderTest, Table) {
  // Worked rows. Width 3 takes one byte per row, lowest bit leftmost: 0x01 gives B,0,0 and 0x06
  // (binary 110) gives 0,B,B. With 16-bit values and width 17, a row needs two values: 0x8001 sets
  // pixels 0 and 15, and 0x0001 sets pixel 16. In the early-ending row, 0xff fills row 0 and 0x01
  // sets only pixel 0 of row 1, while row 2 stays 0. The explicit length 54 keeps the string going
  // past its zero byte.
  const XbmCase cases[] = {
      {"X11 bitmap: the lowest bit is the leftmost pixel",
       "#define a_width 3\n#define a_height 2\nstatic char a_bits[] = {\n0x01, 0x06 };\n",
       DecodeStatus::kDone,
       3,
       2,
       {B, 0, 0, 0, B, B}},
      {"unsigned char, CR line ends, values without 0x",
       "#define pic_width 10\r#define pic_height 1\r"
       "static unsigned char pic_bits[] = {\rff,03};",
       DecodeStatus::kDone, 10, 1, std::vector<std::uint32_t>(10, B)},
      {"X10 bitmap: 16 pixels per value",
       "#define b_width 17\n#define b_height 1\nstatic short b_bits[] = {0x8001, 0x0001};\n",
       DecodeStatus::kDone,
       17,
       1,
       {B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, B, B}},
      {"names are matched by their part after the last underscore",
       "#define my_pic_x_width 1\n#define my_pic_x_height 1\n#define my_pic_x_hot 0\n"
       "static char my_pic_x_bits[] = { 0x01 };",
       DecodeStatus::kDone,
       1,
       1,
       {B}},
      {"data that ends early keeps the rows that came",
       "#define c_width 8\n#define c_height 3\nstatic char c_bits[] = { 0xff, 0x01",
       DecodeStatus::kPartial,
       8,
       3,
       {B, B, B, B, B, B, B, B, B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a closing brace before the last value is the end of the data",
       "#define c_width 8\n#define c_height 2\nstatic char c_bits[] = { 0x01 }; 0x01",
       DecodeStatus::kPartial, 8, 2},
      {"no width", "#define d_height 2\nstatic char d_bits[] = { 0x01, 0x01 };",
       DecodeStatus::kFailed},
      {"a zero height", "#define d_width 2\n#define d_height 0\nstatic char d_bits[] = {};",
       DecodeStatus::kFailed},
      {"a size that would overflow a 64-bit product",
       "#define e_width 9223372036854775807\n#define e_height 9223372036854775807\n"
       "static char e_bits[] = { 0 };",
       DecodeStatus::kFailed},
      {"a size past the side limit",
       "#define e_width 40000\n#define e_height 1\nstatic char e_bits[] = { 0 };",
       DecodeStatus::kFailed},
      {"a negative width", "#define f_width -8\n#define f_height 1\nstatic char f_bits[] = {0};",
       DecodeStatus::kFailed},
      {"a pixmap is not supported",
       "#define g_width 1\n#define g_height 1\nstatic char * g_xpm[] = { \"1 1 1 1\" };",
       DecodeStatus::kFailed},
      {"the text ends before the data", "#define h_width 8\n#define h_height 1\n",
       DecodeStatus::kFailed},
      {"a declaration without values", "#define h_width 8\n#define h_height 1\nstatic char h[] = {",
       DecodeStatus::kFailed},
      {"a zero byte before the data",
       std::string("#define i_width 1\n#defi\0ne i_height 1\nstatic char i[] = {1};", 54),
       DecodeStatus::kFailed},
      {"empty", "", DecodeStatus::kFailed},
  };
  // Each case is checked on its own; a failed expectation names the row and the loop goes on to
  // the next one.
  for (const XbmCase& c : cases) {
    DecodedImage result = DecodeText(c.text);
    EXPECT_EQ(result.status, c.status) << c.name;
    // A failed decode has no picture worth comparing, so its size is never checked, even when the
    // row gives one.
    if (c.width == 0 || result.status == DecodeStatus::kFailed) continue;
    EXPECT_EQ(result.picture.width, c.width) << c.name;
    EXPECT_EQ(result.picture.height, c.height) << c.name;
    // Rows without pixels, such as the brace-before-the-last-value case, check only that the
    // partial picture kept its announced size.
    if (!c.pixels.empty()) {
      EXPECT_EQ(result.picture.pixels, c.pixels) << c.name;
    }
  }
}

}  // namespace
}  // namespace kv
