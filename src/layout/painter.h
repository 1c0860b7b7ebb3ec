// What drawing asks of a device: filled and framed rectangles, lines, ellipses,
// text in a font of the device's FontSystem, pictures stretched into a box, and a
// clip rectangle. The shell implements it on a QPainter (screen, printer, offscreen
// image); tests record the calls as text.
//
// Coordinates are device pixels. A rectangle holds its left and top edges, not its
// right and bottom ones; a line holds both of its end points.
#pragma once

#include <cstdint>
#include <string_view>

#include "document/document.h"

namespace kv {

namespace platform {
struct Picture;
}
class Font;

struct Color {
  std::uint8_t r = 0, g = 0, b = 0;
  auto operator<=>(const Color&) const = default;
};

// A colour of the preferences record (red + green * 256 + blue * 65536).
inline Color Color_FromPrefs(std::uint32_t value) {
  return Color{static_cast<std::uint8_t>(value & 0xFF),
               static_cast<std::uint8_t>(value >> 8 & 0xFF),
               static_cast<std::uint8_t>(value >> 16 & 0xFF)};
}

class Painter {
 public:
  virtual ~Painter() = default;
  virtual void FillRect(const Rect& rect, Color color) = 0;
  // A frame `width` pixels wide inside the rectangle.
  virtual void FrameRect(const Rect& rect, int width, Color color) = 0;
  virtual void Line(int x1, int y1, int x2, int y2, Color color) = 0;
  // An ellipse inside the rectangle, outlined, and filled when `filled`.
  virtual void Ellipse(const Rect& rect, Color color, bool filled) = 0;
  virtual void RoundedRect(const Rect& rect, int radius, Color color) = 0;
  // The run with its first character's origin at x and its baseline at y.
  virtual void Text(const Font& font, int x, int baseline, std::string_view bytes, Color color) = 0;
  // The whole picture stretched into the rectangle.
  virtual void Image(const platform::Picture& picture, const Rect& rect) = 0;
  virtual void SetClip(const Rect& rect) = 0;
  virtual void ClearClip() = 0;
};

}  // namespace kv
