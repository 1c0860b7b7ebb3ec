// The recording painter; see recording_painter.h.
#include "recording_painter.h"

#include <cstdio>

#include "document/document_dump.h"
#include "layout/text_measurer.h"
#include "platform/picture.h"

namespace kv::test {

namespace {

std::string Box(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + ".." + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

std::string Hex(Color c) {
  char out[8];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", c.r, c.g, c.b);
  return out;
}

}  // namespace

void RecordingPainter::FillRect(const Rect& rect, Color color) {
  calls.push_back("fill " + Box(rect) + " " + Hex(color));
}

void RecordingPainter::FrameRect(const Rect& rect, int width, Color color) {
  calls.push_back("frame " + Box(rect) + " " + std::to_string(width) + " " + Hex(color));
}

void RecordingPainter::Line(int x1, int y1, int x2, int y2, Color color) {
  calls.push_back("line " + std::to_string(x1) + "," + std::to_string(y1) + ".." +
                  std::to_string(x2) + "," + std::to_string(y2) + " " + Hex(color));
}

void RecordingPainter::Ellipse(const Rect& rect, Color color, bool filled) {
  calls.push_back("ellipse " + Box(rect) + " " + Hex(color) + (filled ? " filled" : ""));
}

void RecordingPainter::RoundedRect(const Rect& rect, int radius, Color color) {
  calls.push_back("round " + Box(rect) + " r=" + std::to_string(radius) + " " + Hex(color));
}

void RecordingPainter::Text(const Font& font, int x, int baseline, std::string_view bytes,
                            Color color) {
  const FontSpec& f = font.Spec();
  std::string line = "text " + std::to_string(x) + "," + std::to_string(baseline) + " ";
  Dump_AppendQuoted(line, bytes);
  line += " " + Hex(color) + " h=" + std::to_string(f.height) + " w=" + std::to_string(f.weight);
  if (f.italic) line += " i";
  if (f.underline) line += " u";
  if (f.strike) line += " s";
  if (f.fixed_pitch) line += " fixed";
  calls.push_back(line);
}

void RecordingPainter::Image(const platform::Picture& picture, const Rect& rect) {
  calls.push_back("image " + Box(rect) + " " + std::to_string(picture.width) + "x" +
                  std::to_string(picture.height));
}

void RecordingPainter::SetClip(const Rect& rect) {
  calls.push_back("clip " + Box(rect));
}

void RecordingPainter::ClearClip() {
  calls.push_back("unclip");
}

std::string RecordingPainter::Calls() const {
  std::string out;
  for (const std::string& c : calls)
    out += c + "\n";
  return out;
}

std::string RecordingPainter::Calls(std::string_view kind) const {
  std::string out;
  for (const std::string& c : calls)
    if (c.starts_with(kind)) out += c + "\n";
  return out;
}

}  // namespace kv::test
