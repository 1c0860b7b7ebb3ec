// What the HTML builder asks of the forms subsystem: every form tag is handed
// over with the builder, whose document the forms code appends its elements to
// and whose form state (DocBuilder::form) it keeps. The builder collects option
// and text-area text into that state while the forms code says so. The forms
// subsystem installs the real hooks; until then form tags make no elements.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

class Document;
struct DocBuilder;

// The document's view of a form control's record (its window, initial state and
// options). The element owns it, and a copy made for printing shares it; the
// forms subsystem derives its record from this class, and the record's destructor
// destroys the control window when that still exists.
class FormControl {
 public:
  virtual ~FormControl() = default;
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
