// Cutting a text element in two for layout; see document.h.
#include <algorithm>
#include <new>

#include "document/document.h"

namespace kv {

int Document_SplitText(Document& document, int index, std::int32_t keep) {
  std::vector<Element>& elements = document.elements;
  const std::size_t count = elements.size();
  if (index < 0 || static_cast<std::size_t>(index) >= count) return -1;
  {
    const Element& whole = elements[static_cast<std::size_t>(index)];
    if (whole.type != EL_TEXT || keep <= 0 || keep >= static_cast<std::int32_t>(whole.text_length))
      return -1;
  }
  if (count >= document.element_limit) return -1;
  if (count == elements.capacity()) {
    const std::size_t doubled =
        std::min(std::max(count * 2, kInitialElements), document.element_limit);
    try {
      elements.reserve(doubled);
    } catch (const std::bad_alloc&) {
      try {
        elements.reserve(std::min(count + 20, document.element_limit));
      } catch (const std::bad_alloc&) {
        return -1;
      }
    }
  }
  const auto added = static_cast<std::int32_t>(count);
  elements.push_back(elements[static_cast<std::size_t>(index)]);  // within the capacity
  Element& first = elements[static_cast<std::size_t>(index)];
  Element& rest = elements.back();
  rest.text_offset = first.text_offset + keep;
  rest.text_length = first.text_length - keep;
  rest.link_flags = static_cast<std::uint8_t>(rest.link_flags & ~LINK_HAS_NAME);
  rest.name_offset = -1;
  rest.name_length = 0;
  first.text_length = keep;
  rest.next = first.next;
  first.next = added;
  if (document.last_element == index) document.last_element = added;
  return added;
}

}  // namespace kv
