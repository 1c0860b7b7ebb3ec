// The painter of layout (layout/painter.h) on a QPainter: the document view's
// viewport, an offscreen image for screenshots, a printer's page. Fonts must come
// from a QtFontSystem.
#pragma once

#include <QString>
#include <vector>

#include "layout/painter.h"

class QPainter;

namespace kv::shell {

class QtPainter final : public Painter {
 public:
  explicit QtPainter(QPainter& painter) : p_(painter) {}

  void FillRect(const Rect& rect, Color color) override;
  void FrameRect(const Rect& rect, int width, Color color) override;
  void Line(int x1, int y1, int x2, int y2, Color color) override;
  void Ellipse(const Rect& rect, Color color, bool filled) override;
  void RoundedRect(const Rect& rect, int radius, Color color) override;
  void Text(const Font& font, int x, int baseline, std::string_view bytes, Color color) override;
  void Image(const platform::Picture& picture, const Rect& rect) override;
  void SetClip(const Rect& rect) override;
  void ClearClip() override;

 private:
  QPainter& p_;
  QString text_;
  std::vector<int> advances_;
};

}  // namespace kv::shell
