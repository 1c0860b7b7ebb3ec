// The GIF decoder: what it makes of valid files (both versions, interlacing,
// transparency, the first frame of several, colour tables) and of broken ones,
// fed whole and a byte at a time.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "images/gif_decoder.h"
#include "images/gif_writer.h"

namespace kv {
namespace {

using test::Bytes;
using test::GifImage;
using test::GifWriter;

constexpr std::uint32_t kRed = Opaque(255, 0, 0);
constexpr std::uint32_t kGreen = Opaque(0, 255, 0);
constexpr std::uint32_t kBlue = Opaque(0, 0, 255);
constexpr std::uint32_t kWhite = Opaque(255, 255, 255);

// Red, green, blue and white as RGB triples, so indices 0 to 3 give kRed to kWhite.
const Bytes kFourColours = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

// Decodes the file whole and a byte at a time; both must agree.
DecodedImage Decode(const Bytes& file, const ImageLimits& limits = {}) {
  // The tests check the whole-file result. The byte-at-a-time run only has to match it in status
  // and, unless the decode failed, in pixels.
  DecodedImage whole = Image_Decode(ImageKind::kGif, file, limits);
  GifDecoder bytewise(limits);
  DecodeStatus status = DecodeStatus::kNeedMore;
  // Feeding stops as soon as the status leaves kNeedMore, and Finish is called only if the data
  // ran out first.
  for (std::size_t i = 0; i < file.size() && status == DecodeStatus::kNeedMore; ++i) {
    status = bytewise.Feed(std::span(file).subspan(i, 1));
  }
  if (status == DecodeStatus::kNeedMore) status = bytewise.Finish();
  EXPECT_EQ(status, whole.status) << "fed a byte at a time";
  if (status != DecodeStatus::kFailed) {
    EXPECT_EQ(bytewise.Picture().pixels, whole.picture.pixels) << "fed a byte at a time";
  }
  return whole;
}

// Index (x + 2y) mod 4: row 0 runs 0,1,2,3,... and row 1 runs 2,3,0,1,..., so a row put in the
// wrong place changes the pixels.
std::vector<std::uint8_t> Pattern(int width, int height) {
  std::vector<std::uint8_t> indices;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      indices.push_back(static_cast<std::uint8_t>((x + 2 * y) % 4));
  return indices;
}

// Turns indices into the pixels a correct decoder should produce.
std::vector<std::uint32_t> Colours(const std::vector<std::uint8_t>& indices,
                                   const std::vector<std::uint32_t>& palette) {
  std::vector<std::uint32_t> out;
  for (auto i : indices)
    out.push_back(palette[i]);
  return out;
}

TEST(GifDecoderTest, BothVersionsDecodeTheirPixelsTopRowFirst) {
  for (const char* version : {"GIF87a", "GIF89a"}) {
    // Three by two: the indices 0,1,2 and 3,2,1 become red, green, blue, then white, blue, green.
    GifImage image{3, 2, {0, 1, 2, 3, 2, 1}};
    Bytes file = GifWriter(version).Screen(3, 2, kFourColours).Image(image).Trailer().Data();
    DecodedImage result = Decode(file);
    ASSERT_EQ(result.status, DecodeStatus::kDone) << version;
    EXPECT_EQ(result.picture.width, 3);
    EXPECT_EQ(result.picture.height, 2);
    EXPECT_EQ(result.picture.pixels,
              (std::vector<std::uint32_t>{kRed, kGreen, kBlue, kWhite, kBlue, kGreen}))
        << version;
  }
}

TEST(GifDecoderTest, AnInterlacedImageComesOutLikeItsPlainTwin) {
  // Heights that leave out the later passes' first rows, too.
  for (int height : {1, 2, 3, 5, 9, 16}) {
    // Interlacing stores rows 0, 8, ... first, then 4, 12, ..., then 2, 6, ..., then the odd rows.
    // With a height of 3 the second pass is empty, and with a height of 1 only the first pass has
    // rows.
    GifImage plain{16, height, Pattern(16, height)};
    GifImage interlaced = plain;
    interlaced.interlaced = true;
    DecodedImage a = Decode(GifWriter().Screen(16, height, kFourColours).Image(plain).Data());
    DecodedImage b = Decode(GifWriter().Screen(16, height, kFourColours).Image(interlaced).Data());
    ASSERT_EQ(b.status, DecodeStatus::kDone) << "height " << height;
    EXPECT_EQ(a.picture.pixels, b.picture.pixels) << "height " << height;
  }
}

TEST(GifDecoderTest, TheTransparentIndexOfAGraphicControlExtensionIsATransparentPixel) {
  GifImage image{2, 2, {0, 1, 2, 1}};
  // Index 1 is transparent, so both pixels that use it come out as 0.
  image.transparent = 1;
  DecodedImage result = Decode(GifWriter().Screen(2, 2, kFourColours).Image(image).Data());
  EXPECT_EQ(result.picture.pixels, (std::vector<std::uint32_t>{kRed, 0, kBlue, 0}));

  // The index is only transparent when the extension says so (bit 0).
  Bytes file = GifWriter()
                   .Screen(2, 1, kFourColours)
                   .Extension(0xF9, {0, 0, 0, 1})
                   .Image({2, 1, {0, 1}})
                   .Data();
  // The extension data is the flags, a two-byte delay and the index. Flags 0 with index 1 leave
  // index 1 green.
  EXPECT_EQ(Decode(file).picture.pixels, (std::vector<std::uint32_t>{kRed, kGreen}));
}

TEST(GifDecoderTest, OnlyTheFirstFrameOfAnAnimationIsDecodedAndExtensionsArePassedOver) {
  // An application extension and a comment extension come first and are skipped. The second image,
  // all red, must not replace the first.
  Bytes file = GifWriter()
                   .Screen(2, 1, kFourColours)
                   .Extension(0xFF, {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'})
                   .Extension(0xFE, {'h', 'i'})
                   .Image({2, 1, {2, 3}})
                   .Image({2, 1, {0, 0}})
                   .Trailer()
                   .Data();
  EXPECT_EQ(Decode(file).picture.pixels, (std::vector<std::uint32_t>{kBlue, kWhite}));
}

TEST(GifDecoderTest, ALocalTableOverridesTheGlobalOneAndIndicesPastATableAreBlack) {
  // Index 5 lies past the two-colour local table. It needs a minimum code size of 3, since size 2
  // only gives literals 0 to 3.
  GifImage image{3, 1, {0, 1, 5}};
  image.local_table = {10, 20, 30, 40, 50, 60};
  image.min_code_size = 3;
  Bytes file = GifWriter().Screen(3, 1, kFourColours).Image(image).Data();
  EXPECT_EQ(Decode(file).picture.pixels,
            (std::vector<std::uint32_t>{Opaque(10, 20, 30), Opaque(40, 50, 60), Opaque(0, 0, 0)}));
  // Without any table every index is black.
  Bytes bare = GifWriter().Screen(2, 1).Image({2, 1, {1, 2}}).Data();
  EXPECT_EQ(Decode(bare).picture.pixels, (std::vector<std::uint32_t>(2, Opaque(0, 0, 0))));
}

TEST(GifDecoderTest, ALongRunUsesTheWholeTableAndEveryCodeSize) {
  // Runs of one colour make long table strings; 300x300 fills the 4096 entries.
  std::vector<std::uint8_t> indices;
  // Runs of 700 pixels of one colour, cycling through the four indices.
  for (int i = 0; i < 300 * 300; ++i)
    indices.push_back(static_cast<std::uint8_t>(i / 700 % 4));
  // Written with real compression: a string table as an encoder would build it.
  Bytes lzw;
  {
    std::vector<std::uint8_t> packed;
    std::map<std::pair<int, int>, int> table;
    // For a minimum code size of 2, the clear code is 4, the end code 5 and the first free entry
    // 6, and codes start 3 bits wide.
    const int clear = 4;
    int next = clear + 2, size = 3;
    std::uint32_t bits = 0;
    int count = 0;
    // Packs codes least significant bit first and writes out each whole byte as it fills.
    auto put = [&](int code) {
      bits |= std::uint32_t(code) << count;
      count += size;
      while (count >= 8) {
        packed.push_back(bits & 0xFF);
        bits >>= 8;
        count -= 8;
      }
    };
    put(clear);
    int prefix = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
      auto key = std::make_pair(prefix, int(indices[i]));
      // While the prefix plus the next index is already in the table, the string grows and nothing
      // is written.
      if (auto it = table.find(key); it != table.end()) {
        prefix = it->second;
        continue;
      }
      put(prefix);
      // A new entry may widen the codes: adding entry 8 makes next 9, which passes 8, so size goes
      // from 3 to 4. Size stops at 12.
      if (next < 4096) {
        table[key] = next++;
        if (next > (1 << size) && size < 12) ++size;
      } else {
        // Once all 4096 entries are used, a clear code is written at the current width, and then
        // the table, the next free entry and the width start over.
        put(clear);
        table.clear();
        next = clear + 2;
        size = 3;
      }
      prefix = indices[i];
    }
    // The last string, the end code 5 and any leftover bits complete the data.
    put(prefix);
    put(clear + 1);
    if (count > 0) packed.push_back(bits & 0xFF);
    // The data begins with the minimum code size, then sub-blocks of at most 255 bytes, each led
    // by its length; a zero-length block ends it.
    lzw.push_back(2);
    for (std::size_t at = 0; at < packed.size(); at += 255) {
      std::size_t n = std::min<std::size_t>(255, packed.size() - at);
      lzw.push_back(std::uint8_t(n));
      lzw.insert(lzw.end(), packed.begin() + at, packed.begin() + at + n);
    }
    lzw.push_back(0);
  }
  Bytes file = GifWriter().Screen(300, 300, kFourColours).Data();
  // The image descriptor is written by hand so that the hand-made LZW data can follow it directly.
  Bytes descriptor = {0x2C, 0, 0, 0, 0, 44, 1, 44, 1, 0};
  file.insert(file.end(), descriptor.begin(), descriptor.end());
  file.insert(file.end(), lzw.begin(), lzw.end());
  DecodedImage result = Decode(file);
  ASSERT_EQ(result.status, DecodeStatus::kDone);
  EXPECT_EQ(result.picture.pixels, Colours(indices, {kRed, kGreen, kBlue, kWhite}));
}

// Broken and hostile files, each with the answer it must give.
struct BrokenCase {
  const char* name;
  // Built on demand, since several cases start from whole.
  std::function<Bytes()> file;
  DecodeStatus status;
  // Rows from this one on must still hold the transparent fill (-1: no check).
  int fill_from_row = -1;
};

Bytes Cut(Bytes file, std::size_t keep) {
  file.resize(keep);
  return file;
}

TEST(GifDecoderTest, BrokenFilesGiveNoPictureOrAPartialOne) {
  // A valid 4 x 4 file that several cases truncate.
  Bytes whole = GifWriter().Screen(4, 4, kFourColours).Image({4, 4, Pattern(4, 4)}).Data();
  const BrokenCase cases[] = {
      {"a version other than 87a and 89a is refused",
       [] {
         return GifWriter("GIF88a").Screen(1, 1, kFourColours).Image({1, 1, {0}}).Data();
       },
       DecodeStatus::kFailed},
      {"not a GIF at all", [] { return Bytes{'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}; },
       DecodeStatus::kFailed},
      {"nothing but the trailer after the header",
       [] { return GifWriter().Screen(1, 1, kFourColours).Trailer().Data(); },
       DecodeStatus::kFailed},
      {"an unknown block before the first image",
       [] {
         return GifWriter().Screen(1, 1, kFourColours).Raw({0x99}).Image({1, 1, {0}}).Data();
       },
       DecodeStatus::kFailed},
      {"a zero-sized image",
       [] {
         return GifWriter().Screen(0, 0).Image({0, 0, {}}).Data();
       },
       DecodeStatus::kFailed},
      // 40 bytes that ask for 65535 x 65535 pixels: refused before any allocation.
      {"an image over the size limits",
       [] {
         return Bytes{'G', 'I', 'F', '8',  '9',  'a',  1,    0, 1, 0, 0,    0, 0, 0x2C, 0,
                      0,   0,   0,   0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 2, 0x4C, 1, 0, 0x3B};
       },
       DecodeStatus::kFailed},
      {"a minimum code size past 8 bits",
       [] {
         GifImage image{1, 1, {0}};
         Bytes file = GifWriter().Screen(1, 1, kFourColours).Image(image).Data();
         file[13 + 12 + 10] = 12;  // after header, table and descriptor
         return file;
       },
       DecodeStatus::kFailed},
      {"the file ends inside the header", [&] { return Cut(whole, 9); }, DecodeStatus::kFailed},
      {"the file ends before the first pixel", [&] { return Cut(whole, 13 + 12 + 11); },
       DecodeStatus::kFailed},
      {"the file ends in the middle of the data: the rest is fill",
       [&] { return Cut(whole, whole.size() - 6); }, DecodeStatus::kPartial, 2},
      {"the end code comes before the last pixel",
       [] {
         Bytes file = GifWriter().Screen(4, 4, kFourColours).Data();
         Bytes data = test::GifLzwBlocks(Pattern(4, 1), 2);
         // The descriptor and minimum code size 2 are for 4 x 4, but the data holds only one row
         // of pixels before its end code.
         file.insert(file.end(), {0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0, 2});
         file.insert(file.end(), data.begin(), data.end());
         return file;
       },
       DecodeStatus::kPartial, 1},
      // Codes past the next free entry would walk prefix chains that loop; they
      // end the picture instead. This is the shape of a 61-byte file that overran
      // an unbounded output stack.
      {"a code past the next free entry",
       [] {
         Bytes file = GifWriter().Screen(4, 4, kFourColours).Data();
         // clear, literal 1, then code 7 (next free is 6), all 3 bits wide.
         file.insert(file.end(), {0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0, 2, 2, 0xCC, 0x01, 0});
         return file;
       },
       DecodeStatus::kPartial, 1},
      {"a first code after a clear that is no literal",
       [] {
         // Unlike the two cases before it, this data must fail outright rather than give a partial
         // picture.
         Bytes file = GifWriter().Screen(4, 4, kFourColours).Data();
         file.insert(file.end(), {0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0, 2, 1, 0x34, 0});
         return file;
       },
       DecodeStatus::kFailed},
  };
  // For the file cut 6 bytes short, rows 2 and 3 must still be fill. For data that ends after one
  // row, rows 1 to 3 must be fill.
  for (const BrokenCase& c : cases) {
    DecodedImage result = Decode(c.file());
    EXPECT_EQ(result.status, c.status) << c.name;
    // Remaining rows are checked only for a partial result with a row set. Each pixel there must
    // be 0, the transparent fill.
    if (c.fill_from_row >= 0 && result.status == DecodeStatus::kPartial) {
      const platform::Picture& p = result.picture;
      for (int y = c.fill_from_row; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
          EXPECT_EQ(p.Row(y)[x], 0u) << c.name << " at " << x << "," << y;
    }
  }
}

TEST(GifDecoderTest, ThePixelBudgetRefusesWhatTheSideLimitAllows) {
  ImageLimits limits;
  // 11 x 10 is 110 pixels, over the budget of 100, though each side is small. 10 x 10 is exactly
  // 100 and decodes.
  limits.max_pixels = 100;
  Bytes file = GifWriter().Screen(11, 10, kFourColours).Image({11, 10, Pattern(11, 10)}).Data();
  EXPECT_EQ(Decode(file, limits).status, DecodeStatus::kFailed);
  Bytes fits = GifWriter().Screen(10, 10, kFourColours).Image({10, 10, Pattern(10, 10)}).Data();
  EXPECT_EQ(Decode(fits, limits).status, DecodeStatus::kDone);
}

TEST(GifDecoderTest, RowsAppearAsTheirDataArrivesAndTheRestStaysTransparent) {
  GifImage image{4, 4, Pattern(4, 4)};
  Bytes file = GifWriter().Screen(4, 4, kFourColours).Image(image).Data();
  GifDecoder decoder;
  std::size_t header = 6 + 7 + 12 + 10 + 1;  // up to the minimum code size
  // These bytes are the signature (6), the screen descriptor (7), the four-colour table (12), the
  // image descriptor (10) and the code size byte. Once they are in, the size is known and the
  // picture is all transparent before any pixel arrives.
  EXPECT_EQ(decoder.Feed(std::span(file).first(header)), DecodeStatus::kNeedMore);
  ASSERT_TRUE(decoder.SizeKnown());
  EXPECT_EQ(decoder.Progress(), 0);
  EXPECT_EQ(decoder.Picture().pixels, std::vector<std::uint32_t>(16, 0u));
  // Four more bytes of data give some pixels, but not yet the last one of the bottom row.
  EXPECT_EQ(decoder.Feed(std::span(file).subspan(header, 4)), DecodeStatus::kNeedMore);
  EXPECT_GT(decoder.Progress(), 0);
  EXPECT_EQ(decoder.Picture().Row(3)[3], 0u);
  // The rest of the file finishes the picture.
  EXPECT_EQ(decoder.Feed(std::span(file).subspan(header + 4)), DecodeStatus::kDone);
}

}  // namespace
}  // namespace kv
