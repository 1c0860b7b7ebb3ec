// One element of a document: a fixed-size record in the document's flat array,
// linked to the next one in document order by index. Text, link targets and
// names are offsets into the document's text pool; images, client-side maps and
// form controls are shared records held by counted references in a side table
// of the document, which the element names by one slot number (few elements
// have any, and a large page has hundreds of thousands of elements).
//
// The type codes, format bits and link flags are stored values other subsystems
// rely on (layout, drawing, forms, printing); they never change.
#pragma once

#include <cstdint>

namespace kv {

enum ElementType : std::uint8_t {
  EL_TEXT = 1,        // a run of text
  EL_IMAGE = 2,       // inline image; its text is the alternative text
  EL_VSPACE = 3,      // vertical space of `space` line units
  EL_RULE = 4,        // horizontal rule
  EL_BREAK = 5,       // line break
  EL_LIST_BEGIN = 6,  // one level of list indentation begins
  EL_LIST_END = 7,    // and ends
  EL_TEXT_FIELD = 9,  // form controls: 9-17, 22, 23 and 27
  EL_PASSWORD = 10,
  EL_CHECKBOX = 11,
  EL_RADIO = 12,
  EL_SUBMIT = 13,
  EL_RESET = 14,
  EL_COMBO = 15,
  EL_LIST_BOX = 16,
  EL_TEXT_AREA = 17,
  EL_INDENT = 18,      // one level of indentation begins
  EL_OUTDENT = 19,     // and ends
  EL_FORM_BEGIN = 20,  // link = the action URL, form_method
  EL_FORM_END = 21,
  EL_MULTI_LIST = 22,
  EL_HIDDEN = 23,
  EL_TAB = 24,         // to the next tab stop (preformatted text)
  EL_ITEM_BEGIN = 25,  // a list item begins (its bullet or number is already text)
  EL_ITEM_END = 26,
  EL_IMAGE_SUBMIT = 27,
  EL_END = 255,  // closes the chain of a finished document
};

bool Element_IsFormControl(ElementType type);

// Element::format
enum FormatBits : std::uint8_t {
  FORMAT_BOLD = 0x01,
  FORMAT_ITALIC = 0x02,
  FORMAT_UNDERLINE = 0x04,
  FORMAT_FIXED = 0x08,
  FORMAT_STRIKE = 0x10,
};

// Element::link_flags
enum LinkFlags : std::uint8_t {
  LINK_VISITED = 0x01,
  LINK_IS_LINK = 0x02,
  LINK_HAS_NAME = 0x04,
  LINK_SERVER_MAP = 0x08,  // ISMAP
  LINK_CLIENT_MAP = 0x10,  // USEMAP
};

// Element::valign (images and form controls)
enum VerticalAlign : std::uint8_t {
  VALIGN_NONE = 0,
  VALIGN_TOP = 1,
  VALIGN_MIDDLE = 2,
  VALIGN_BOTTOM = 3
};

// Element::form_method
enum FormMethod : std::uint8_t { FORM_GET = 1, FORM_POST = 2 };

// Link targets and names are at most this long: a longer link target is no
// usable address, and names are cut far below it.
inline constexpr std::int32_t kMaxLinkLength = 0xFFFF;
inline constexpr std::int32_t kMaxNameLength = 0xFFFF;

// 56 bytes: the widths are what the data needs, and nothing that only some
// elements have (pictures, maps, controls) takes room in every one.
struct Element {
  // Set by layout, in document coordinates.
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::int32_t baseline = 0;
  ElementType type = EL_TEXT;
  std::uint8_t style = 0;   // paragraph style in force when it was made
  std::uint8_t format = 0;  // FormatBits
  std::uint8_t space = 0;   // EL_VSPACE: line units
  // Pool offsets, -1 when absent. A text run of any length is one element.
  std::int32_t text_offset = -1;
  std::int32_t text_length = 0;
  std::int32_t link_offset = -1;  // link target, or a form's action
  std::int32_t name_offset = -1;  // anchor name, or a form field's name
  std::uint16_t link_length = 0;
  std::uint16_t name_length = 0;
  std::uint8_t link_flags = 0;  // LinkFlags
  std::uint8_t form_method = 0;
  std::uint8_t valign = VALIGN_NONE;
  // The element's shared records: 1 + its slot in Document::records, 0 when it
  // has none. Read through Document_ImageOf/MapOf/ControlOf.
  std::uint32_t records = 0;
  std::int32_t next = -1;  // index of the next element in document order
};
// A large page holds hundreds of thousands of elements: what only layout needs
// between passes lives in its own state (layout_state.h), not here.
static_assert(sizeof(Element) <= 56, "the element record grew");

}  // namespace kv
