// The forms subsystem's side of the HTML builder: the FormHooks that make the
// elements and control records of form tags.
#pragma once

#include "document/form_hooks.h"

namespace kv {

class FormBuilderHooks final : public FormHooks {
 public:
  void Begin(DocBuilder& builder, std::string_view action,
             std::optional<std::string_view> method) override;
  void Input(DocBuilder& builder, const FormInput& input) override;
  void SelectBegin(DocBuilder& builder, std::optional<std::string_view> name, bool multiple,
                   std::optional<std::string_view> size) override;
  void Option(DocBuilder& builder, bool selected, std::optional<std::string_view> value) override;
  void SelectEnd(DocBuilder& builder) override;
  void TextAreaBegin(DocBuilder& builder, std::optional<std::string_view> cols,
                     std::optional<std::string_view> name,
                     std::optional<std::string_view> rows) override;
  void TextAreaEnd(DocBuilder& builder) override;
  void End(DocBuilder& builder) override;
  void ShowControls(Document& document, bool show) override;
};

}  // namespace kv
