// The text dump of a layout; see layout_dump.h.
#include "layout/layout_dump.h"

#include "document/document.h"
#include "document/document_dump.h"

namespace kv {

namespace {

// Whether `next` continues `e` as the next piece of the same run, side by side.
bool Continues(const Element& e, const Element& next) {
  // True only when `next` is a text element that picks up in the run's text exactly where `e` ends
  // and abuts it on the right, with the same top, bottom, baseline, style and format. `next` must
  // have the link flags of `e` with LINK_HAS_NAME cleared, and the same link offset. `e` must also
  // have a text offset of 0 or more.
  return e.type == EL_TEXT && next.type == EL_TEXT && e.text_offset >= 0 &&
         next.text_offset == e.text_offset + e.text_length && next.left == e.right &&
         next.top == e.top && next.bottom == e.bottom && next.baseline == e.baseline &&
         next.style == e.style && next.format == e.format &&
         next.link_flags == (e.link_flags & ~LINK_HAS_NAME) && next.link_offset == e.link_offset;
}

// `right` and `text_length` cover every joined piece, so one output line stands for the whole
// side-by-side run starting at `e`.
void AppendElement(std::string& out, const Document& d, const Element& e, int right,
                   std::int32_t text_length) {
  out += "  ";
  const char* name = Element_TypeName(e.type);
  // A type with no name prints as TYPE followed by its number.
  out += name ? name : "TYPE" + std::to_string(e.type);
  // Text, images, submit images and rules always show a rectangle; other markers show one only
  // when the joined box has a width or a height, so zero-size markers print just their type.
  const bool sized = e.type == EL_TEXT || e.type == EL_IMAGE || e.type == EL_IMAGE_SUBMIT ||
                     e.type == EL_RULE || right != e.left || e.bottom != e.top;
  if (sized) {
    out += ' ' + std::to_string(e.left) + ',' + std::to_string(e.top) + ".." +
           std::to_string(right) + ',' + std::to_string(e.bottom);
    if (e.type == EL_TEXT) out += " b=" + std::to_string(e.baseline);
  }
  if (e.type == EL_TEXT || e.type == EL_IMAGE) {
    // A copy of `e` carrying the summed length, so the quoted text reaches through all joined
    // pieces.
    Element whole = e;
    whole.text_length = text_length;
    out += ' ';
    Dump_AppendQuoted(out, Document_Text(d, whole));
  }
  out += '\n';
}

}  // namespace

// Lines are visited in order; inside a line the element chain is followed from `first` to `last`.
std::string Layout_Dump(const Document& d) {
  std::string out;
  for (std::size_t k = 0; k < d.lines.size(); ++k) {
    const LineRecord& line = d.lines[k];
    out += "line " + std::to_string(k) + " y=" + std::to_string(line.top) + ".." +
           std::to_string(line.bottom) + '\n';
    std::size_t steps = 0;
    // The step count caps the walk at one more than the number of elements, so a damaged chain
    // cannot loop; a negative index ends the line.
    for (int i = line.first; i >= 0 && steps++ <= d.elements.size();) {
      const Element& e = d.elements[static_cast<std::size_t>(i)];
      int right = e.right;
      std::int32_t length = e.text_length;
      int end = i;
      // Join the pieces of a run that follow on this line.
      while (end != line.last) {
        const int next = d.elements[static_cast<std::size_t>(end)].next;
        if (next < 0) break;
        const Element& piece = d.elements[static_cast<std::size_t>(next)];
        const Element& previous = d.elements[static_cast<std::size_t>(end)];
        if (!Continues(previous, piece)) break;
        right = piece.right;
        length += piece.text_length;
        end = next;
      }
      AppendElement(out, d, e, right, length);
      // When the join reached the line's last element the line is done; otherwise the walk resumes
      // after the last joined piece.
      if (end == line.last) break;
      i = d.elements[static_cast<std::size_t>(end)].next;
    }
  }
  return out;
}

}  // namespace kv
