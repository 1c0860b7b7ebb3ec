// A painter that writes every call as one line of text, so drawing is tested as a
// readable list of what was drawn:
//
//   fill 0,0..240,100 #c0c0c0
//   text 10,30 "abc" #0000ff h=-12 w=700 u
//   image 12,22..52,52 40x30
#pragma once

#include <string>
#include <vector>

#include "layout/painter.h"

namespace kv::test {

class RecordingPainter final : public Painter {
 public:
  void FillRect(const Rect& rect, Color color) override;
  void FrameRect(const Rect& rect, int width, Color color) override;
  void Line(int x1, int y1, int x2, int y2, Color color) override;
  void Ellipse(const Rect& rect, Color color, bool filled) override;
  void RoundedRect(const Rect& rect, int radius, Color color) override;
  void Text(const Font& font, int x, int baseline, std::string_view bytes, Color color) override;
  void Image(const platform::Picture& picture, const Rect& rect) override;
  void SetClip(const Rect& rect) override;
  void ClearClip() override;

  // The calls, one a line.
  std::string Calls() const;
  // Only the calls that begin with `kind` ("text", "line", ...).
  std::string Calls(std::string_view kind) const;

  std::vector<std::string> calls;
};

}  // namespace kv::test
