// The 216-colour cube for 256-colour output (the Colour_Cube setting): every
// picture is dithered onto the 6 x 6 x 6 cube with Floyd-Steinberg error
// diffusion, so that many pictures share one palette without flashing. On a
// true-colour display the setting is off and pictures keep their own colours.
#pragma once

#include <cstdint>

#include "platform/picture.h"

namespace kv {

// The cube's levels are 0, 51, ..., 255; entry R*36 + G*6 + B.
inline constexpr int kCubeLevels = 6;
inline constexpr int kCubeStep = 51;

// Dithers the picture in place onto the cube's colours, row by row from the top,
// each from left to right. Transparent pixels stay transparent and stop the
// error from spreading through them.
void Picture_DitherToCube(platform::Picture& picture);

// The cube index of an opaque colour of the cube (for tests and the palette).
int Cube_Index(std::uint32_t colour);

}  // namespace kv
