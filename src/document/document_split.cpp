// Cutting a text element in two for layout; see document.h.
#include "document/document.h"

namespace kv {

int Document_SplitText(Document& document, int index, std::int32_t keep) {
  std::vector<Element>& elements = document.elements;
  if (index < 0 || static_cast<std::size_t>(index) >= elements.size()) return -1;
  {
    const Element& whole = elements[static_cast<std::size_t>(index)];
    if (whole.type != EL_TEXT || keep <= 0 || keep >= whole.text_length) return -1;
  }
  // The array grows as for every element; the new one is then moved from the end
  // of the chain to its place after `index`.
  const std::int32_t tail = document.last_element;
  const int added = Document_AppendElement(document, EL_TEXT);
  if (added < 0) return -1;
  if (tail >= 0) elements[static_cast<std::size_t>(tail)].next = -1;
  document.last_element = tail == index ? added : tail;
  Element& first = elements[static_cast<std::size_t>(index)];
  Element& rest = elements[static_cast<std::size_t>(added)];
  rest = first;
  rest.text_offset = first.text_offset + keep;
  rest.text_length = first.text_length - keep;
  rest.link_flags = static_cast<std::uint8_t>(rest.link_flags & ~LINK_HAS_NAME);
  rest.name_offset = -1;
  rest.name_length = 0;
  first.text_length = keep;
  rest.next = first.next;
  first.next = added;
  return added;
}

}  // namespace kv
