// The forms subsystem's record of one form control, kept by its element: what the
// tag asked for (size, caption, options, initial state) and what the control shows
// now. Layout reads its Size(), printing its State().
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/element.h"
#include "document/form_hooks.h"

namespace kv {

// One entry of a selection list. Entries are kept in order and told apart by
// their place, never by their value: two entries may submit the same value.
struct FormOption {
  std::string text;
  std::optional<std::string> value;  // VALUE as written; the text is sent without one
  bool selected_initially = false;

  const std::string& Key() const { return value ? *value : text; }
};

class ControlRecord final : public FormControl {
 public:
  explicit ControlRecord(ElementType kind) : kind(kind) {}

  ElementType kind;
  int form = 0;  // the EL_FORM_BEGIN begun last, 0 when none had begun
  int columns = 20;
  int rows = 1;
  int max_length = -1;  // text and password fields: -1 for no limit
  std::string caption;  // submit and reset buttons
  bool initial_checked = false;
  std::vector<FormOption> options;
  int longest_option = 0;
  bool has_window = true;  // hidden fields have none

  // What the control shows now. Text fields and text areas: `text` (engine
  // bytes); check boxes and radio buttons: `checked`; lists: `selected`, one flag
  // per option.
  std::string text;
  bool checked = false;
  std::vector<bool> selected;

  bool MultiLine() const { return kind == EL_TEXT_AREA || (kind == EL_TEXT_FIELD && rows > 1); }

  std::optional<ControlSize> Size() const override;
  std::optional<ControlState> State() const override;
};

// The record of a control element, or null (not a control, or a record of
// another kind).
ControlRecord* Form_RecordOf(const Document& document, const Element& element);
ControlRecord* Form_RecordOf(const Document& document, int element);

}  // namespace kv
