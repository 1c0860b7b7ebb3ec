// The painter on a QPainter; see qt_painter.h.
#include "shell/qt_painter.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <numeric>

#include "platform/picture.h"
#include "shell/qt_fonts.h"

namespace kv::shell {

namespace {

// Any alpha is ignored, so every colour is opaque.
QColor ToQColor(Color c) {
  return QColor(c.r, c.g, c.b);
}

// Right and bottom are exclusive edges: {10, 20, 30, 25} becomes x 10, y 20, width 20, height 5.
QRect ToQRect(const Rect& r) {
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

void QtPainter::FillRect(const Rect& rect, Color color) {
  // Empty or inverted rectangles paint nothing.
  if (rect.right > rect.left && rect.bottom > rect.top) p_.fillRect(ToQRect(rect), ToQColor(color));
}

void QtPainter::FrameRect(const Rect& r, int width, Color color) {
  if (width <= 0) return;
  // The top and bottom strips span the full width, and the sides fill only between them, so
  // corners are painted once. The clamps keep a wide border inside the rectangle. Example:
  // (0,0,10,10) with width 2 paints rows 0–2 and 8–10, then columns 0–2 and 8–10 over rows 2–8.
  FillRect({r.left, r.top, r.right, std::min(r.top + width, r.bottom)}, color);
  FillRect({r.left, std::max(r.bottom - width, r.top), r.right, r.bottom}, color);
  FillRect({r.left, r.top + width, std::min(r.left + width, r.right), r.bottom - width}, color);
  FillRect({std::max(r.right - width, r.left), r.top + width, r.right, r.bottom - width}, color);
}

void QtPainter::Line(int x1, int y1, int x2, int y2, Color color) {
  // A pen width of 0 is Qt's cosmetic one-pixel pen.
  p_.setPen(QPen(ToQColor(color), 0));
  p_.drawLine(x1, y1, x2, y2);
}

void QtPainter::Ellipse(const Rect& r, Color color, bool filled) {
  p_.save();
  p_.setRenderHint(QPainter::Antialiasing);
  p_.setPen(QPen(ToQColor(color), 1));
  p_.setBrush(filled ? QBrush(ToQColor(color)) : QBrush(Qt::NoBrush));
  // Offset by half a pixel and shrunk by one, so the antialiased 1-px stroke stays inside the
  // rectangle.
  p_.drawEllipse(QRectF(r.left + 0.5, r.top + 0.5, r.right - r.left - 1, r.bottom - r.top - 1));
  p_.restore();
}

void QtPainter::RoundedRect(const Rect& r, int radius, Color color) {
  p_.save();
  p_.setRenderHint(QPainter::Antialiasing);
  p_.setPen(QPen(ToQColor(color), 1));
  p_.setBrush(Qt::NoBrush);
  p_.drawRoundedRect(QRectF(r.left + 0.5, r.top + 0.5, r.right - r.left - 1, r.bottom - r.top - 1),
                     radius, radius);
  p_.restore();
}

void QtPainter::Text(const Font& font, int x, int baseline, std::string_view bytes, Color color) {
  // A font that is not a QtFont draws nothing.
  const auto* qt = dynamic_cast<const QtFont*>(&font);
  if (!qt) return;
  qt->Characters(bytes, text_, advances_);
  if (text_.isEmpty()) return;
  p_.setFont(qt->font());
  p_.setPen(ToQColor(color));
  const int measured = std::accumulate(advances_.begin(), advances_.end(), 0);
  // When the device measures the whole string as layout summed it, one drawText call is enough.
  if (QFontMetrics(qt->font(), p_.device()).horizontalAdvance(text_) == measured) {
    p_.drawText(QPoint(x, baseline), text_);
    return;
  }
  // The run would not be drawn as it was measured (a font that joins letters):
  // each character goes where layout put it.
  qsizetype at = 0;
  for (int advance : advances_) {
    // A surrogate pair is two QChars under a single advance, matching how Characters built the
    // run.
    const qsizetype length = text_.at(at).isHighSurrogate() ? 2 : 1;
    p_.drawText(QPoint(x, baseline), text_.mid(at, length));
    x += advance;
    at += length;
  }
}

void QtPainter::Image(const platform::Picture& picture, const Rect& rect) {
  // Rows are read as `width * 4` bytes, one premultiplied ARGB value per pixel, and a buffer with
  // fewer elements than width × height is skipped.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() <
          static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
    return;
  // This QImage constructor wraps the buffer without copying, which holds here because the picture
  // outlives drawImage.
  const QImage image(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                     picture.height, picture.width * 4, QImage::Format_ARGB32_Premultiplied);
  // The image is scaled to fill `rect`.
  p_.drawImage(ToQRect(rect), image);
}

void QtPainter::SetClip(const Rect& rect) {
  p_.setClipRect(ToQRect(rect));
}

void QtPainter::ClearClip() {
  // This turns clipping off entirely; it does not restore any clip set before SetClip.
  p_.setClipping(false);
}

}  // namespace kv::shell
