// The colour cube dither for 256-colour output.
#include <gtest/gtest.h>

#include "images/colour_cube.h"
#include "images/image_decoder.h"

namespace kv {
namespace {

platform::Picture Row(std::vector<std::uint32_t> pixels) {
  platform::Picture picture;
  picture.width = static_cast<std::int32_t>(pixels.size());
  picture.height = 1;
  picture.pixels = std::move(pixels);
  return picture;
}

TEST(ColourCubeTest, CubeColoursStayAndFlatColoursBetweenLevelsAlternate) {
  platform::Picture red = Row({Opaque(255, 0, 0)});
  Picture_DitherToCube(red);
  EXPECT_EQ(red.pixels[0], Opaque(255, 0, 0));
  EXPECT_EQ(Cube_Index(red.pixels[0]), 180);

  // 128 lies between levels 3 (153) and 2 (102): the error of -25 carried to the
  // right makes the next pixel take the lower level, and so on.
  std::uint32_t grey = Opaque(128, 128, 128);
  platform::Picture flat = Row({grey, grey, grey, grey});
  Picture_DitherToCube(flat);
  EXPECT_EQ(flat.pixels,
            (std::vector<std::uint32_t>{Opaque(153, 153, 153), Opaque(102, 102, 102),
                                        Opaque(153, 153, 153), Opaque(102, 102, 102)}));
}

TEST(ColourCubeTest, TransparentPixelsStayTransparentAndStopTheError) {
  std::uint32_t grey = Opaque(128, 128, 128);
  platform::Picture row = Row({grey, 0, grey});
  Picture_DitherToCube(row);
  // The third pixel starts afresh, as the first did.
  EXPECT_EQ(row.pixels,
            (std::vector<std::uint32_t>{Opaque(153, 153, 153), 0u, Opaque(153, 153, 153)}));
}

}  // namespace
}  // namespace kv
