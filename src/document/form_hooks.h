// What the HTML builder asks of the forms subsystem: every form tag is handed
// over with the builder, whose document the forms code appends its elements to
// and whose form state (DocBuilder::form) it keeps. The builder collects option
// and text-area text into that state while the forms code says so. The forms
// subsystem installs the real hooks; until then form tags make no elements.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Document;
struct DocBuilder;

// The size of a control's window in pixels.
struct ControlSize {
  int width = 0;
  int height = 0;
};

// What a control shows at the moment, for drawing its picture (printing draws
// pictures of the controls instead of the controls). Texts are engine bytes.
struct ControlState {
  std::string text;         // fields and text areas: their text; drop-downs: the chosen entry;
                            // buttons: their caption
  bool multi_line = false;  // a text field of more than one row
  bool checked = false;     // check boxes and radio buttons
  std::vector<std::string> rows;  // list boxes: every entry
  std::vector<bool> selected;     // list boxes: which entries are chosen
  int top_row = 0;                // list boxes: the first row shown
  int visible_rows = 0;           // list boxes: how many rows fit
};

// The document's view of a form control's record (its window, initial state and
// options). The element owns it, and a copy made for printing shares it; the
// forms subsystem derives its record from this class, and the record's destructor
// destroys the control window when that still exists.
class FormControl {
 public:
  virtual ~FormControl() = default;
  // The size of the control's window; nullopt while it has none (layout then
  // gives it no room).
  virtual std::optional<ControlSize> Size() const { return std::nullopt; }
  // Its state as shown; nullopt while it has no window (no picture is drawn).
  virtual std::optional<ControlState> State() const { return std::nullopt; }
};

// An INPUT tag: the presence of its flags and the values given (SRC resolved).
struct FormInput {
  bool checked = false;
  bool disabled = false;
  std::optional<std::string> max, min, name, size, type, value, maxlength, align, src;
};

class FormHooks {
 public:
  virtual ~FormHooks() = default;
  // FORM: `action` is already resolved (the base URL when the tag had none).
  virtual void Begin(DocBuilder& builder, std::string_view action,
                     std::optional<std::string_view> method);
  virtual void Input(DocBuilder& builder, const FormInput& input);
  virtual void SelectBegin(DocBuilder& builder, std::optional<std::string_view> name, bool multiple,
                           std::optional<std::string_view> size);
  virtual void Option(DocBuilder& builder, bool selected, std::optional<std::string_view> value);
  virtual void SelectEnd(DocBuilder& builder);
  virtual void TextAreaBegin(DocBuilder& builder, std::optional<std::string_view> cols,
                             std::optional<std::string_view> name,
                             std::optional<std::string_view> rows);
  virtual void TextAreaEnd(DocBuilder& builder);
  virtual void End(DocBuilder& builder);
  // Shows or hides the control windows of a document as it is shown or hidden.
  virtual void ShowControls(Document& document, bool show);
};

// The installed hooks; null installs ones that do nothing.
FormHooks& Form_Hooks();
void Form_SetHooks(FormHooks* hooks);

}  // namespace kv
