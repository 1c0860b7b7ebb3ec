// Sizes and pictures of form controls; see form_control.h.
#include "forms/form_control.h"

#include <algorithm>

#include "document/document.h"
#include "forms/control_host.h"

namespace kv {

// Sizes are in pixels from the platform metrics, and a record without a window (a hidden field)
// has none. For example, a 20-column, one-row text field with an average character width of 8 and
// a line height of 16 gets (20+2)*8 = 176 wide by 1*16+10 = 26 high.
std::optional<ControlSize> ControlRecord::Size() const {
  if (!has_window) return std::nullopt;
  const ControlMetrics& m = Forms_Metrics();
  const int average = m.AverageCharWidth();
  const int line = m.CharHeight();
  switch (kind) {
    case EL_TEXT_FIELD:
    case EL_PASSWORD:
      return ControlSize{(columns + 2) * average, rows * line + 10};
    case EL_CHECKBOX:
    case EL_RADIO:
      return ControlSize{20, 14};
    case EL_SUBMIT:
    case EL_RESET:
      return ControlSize{m.TextWidth(caption) + 10, line + 7};
    case EL_TEXT_AREA:
      return ControlSize{m.ScrollBarWidth() + columns * average, rows * line + 26};
    case EL_LIST_BOX:
    case EL_MULTI_LIST:
      // The width holds at least 10 characters of the longest option plus 5 more, and the height
      // shows `rows` lines.
      return ControlSize{(std::max(longest_option, 10) + 5) * average, rows * line};
    case EL_COMBO:
      // The closed drop-down is one line high; layout gives it that room.
      return ControlSize{(std::max(longest_option, 10) + 5) * average, line + 8};
    default:
      return std::nullopt;
  }
}

std::optional<ControlState> ControlRecord::State() const {
  if (!has_window) return std::nullopt;
  ControlState state;
  state.multi_line = MultiLine();
  state.checked = checked;
  switch (kind) {
    case EL_SUBMIT:
    case EL_RESET:
      state.text = caption;
      break;
    case EL_COMBO:
      // The first selected option is the closed combo's text. Both bounds are checked because
      // `selected` may be shorter than `options`.
      for (std::size_t i = 0; i < options.size() && i < selected.size(); ++i) {
        if (selected[i]) {
          state.text = options[i].text;
          break;
        }
      }
      break;
    case EL_LIST_BOX:
    case EL_MULTI_LIST:
      for (const FormOption& option : options)
        state.rows.push_back(option.text);
      state.selected = selected;
      // Padding with false, or cutting extra flags, keeps exactly one flag per printed row.
      state.selected.resize(options.size(), false);
      state.visible_rows = rows;
      break;
    default:
      state.text = text;
      break;
  }
  return state;
}

ControlRecord* Form_RecordOf(const Document& document, const Element& element) {
  if (!Element_IsFormControl(element.type)) return nullptr;
  // The cast gives null when the element's control is some other kind of FormControl.
  return dynamic_cast<ControlRecord*>(Document_ControlOf(document, element));
}

ControlRecord* Form_RecordOf(const Document& document, int element) {
  // Any index out of range, negatives included, gives null instead of reading past the element
  // array.
  if (element < 0 || static_cast<std::size_t>(element) >= document.elements.size()) return nullptr;
  return Form_RecordOf(document, document.elements[static_cast<std::size_t>(element)]);
}

}  // namespace kv
