// The form tags of the HTML builder: the elements and control records of FORM,
// INPUT, SELECT with its OPTIONs and TEXTAREA (FormHooks of document/form_hooks.h).
#include "forms/form_builder.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "core/str.h"
#include "document/doc_builder.h"
#include "document/document.h"
#include "document/image_hooks.h"
#include "forms/form_control.h"

namespace kv {
namespace {

// A decimal number at the start of `text` (after spaces), or nullopt.
std::optional<int> Number(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::string_view s = *text;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  int value = 0;
  // from_chars reads the leading digits, with an optional '-', and ignores what follows. Example:
  // " 20px" gives 20; "px", "+5" and a value that overflows int give nullopt.
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc()) return std::nullopt;
  return value;
}

// Sizes come from the page: a hostile one must not make a control of a million
// columns, which would only make layout and the widget allocate without end.
constexpr int kMaxColumns = 1000;
constexpr int kMaxRows = 500;

// Both clamps also raise values below 1 to 1. That matters in SelectBegin, where SIZE="0" or "-3"
// becomes 1 row, which is a combo.
int Columns(int value) {
  return std::clamp(value, 1, kMaxColumns);
}
int Rows(int value) {
  return std::clamp(value, 1, kMaxRows);
}

ElementType InputType(const std::optional<std::string>& type) {
  // A missing or unknown TYPE gives a text field. Names are matched without regard to case.
  if (!type) return EL_TEXT_FIELD;
  static constexpr std::pair<std::string_view, ElementType> kTypes[] = {
      {"text", EL_TEXT_FIELD}, {"password", EL_PASSWORD},  {"checkbox", EL_CHECKBOX},
      {"radio", EL_RADIO},     {"submit", EL_SUBMIT},      {"reset", EL_RESET},
      {"hidden", EL_HIDDEN},   {"image", EL_IMAGE_SUBMIT},
  };
  for (const auto& [name, kind] : kTypes)
    if (Str_EqualNoCase(*type, name)) return kind;
  return EL_TEXT_FIELD;
}

std::uint8_t ImageAlign(const std::optional<std::string>& align) {
  if (align && Str_EqualNoCase(*align, "top")) return VALIGN_TOP;
  if (align && Str_EqualNoCase(*align, "middle")) return VALIGN_MIDDLE;
  // Only "top" and "middle" (in any case) change the alignment. Anything else, or no ALIGN, gives
  // bottom.
  return VALIGN_BOTTOM;
}

// Appends a control element with its name and a record; the record, or null
// when the element could not be made.
ControlRecord* AddControl(DocBuilder& b, ElementType kind, std::optional<std::string_view> name,
                          int* index_out = nullptr) {
  // Returns null, with nothing counted, when either the element or the control could not be added.
  // The raw pointer is taken before the shared_ptr is moved into Document_SetControl.
  Document& d = *b.document;
  const int index = Document_AddElement(b, kind);
  if (index < 0) return nullptr;
  if (name) Document_SetName(d, d.elements[std::size_t(index)], *name);
  auto record = std::make_shared<ControlRecord>(kind);
  // A control outside any FORM gets 0, because form_element is negative until Begin has run.
  record->form = std::max(b.form.form_element, 0);
  ControlRecord* raw = record.get();
  if (!Document_SetControl(d, index, std::move(record))) return nullptr;
  // next_control_id counts only controls whose record was set.
  ++d.next_control_id;
  if (index_out) *index_out = index;
  return raw;
}

Element& At(DocBuilder& b, int index) {
  return b.document->elements[std::size_t(index)];
}

// The option being collected goes into the list.
void FinishOption(DocBuilder& b) {
  BuilderFormState& f = b.form;
  // This does nothing unless an OPTION is being collected, so it can be called freely before the
  // next OPTION and at the end of a SELECT.
  if (!f.collecting_option) return;
  f.collecting_option = false;
  std::string text = std::move(f.option_text);
  f.option_text.clear();
  // Trailing spaces and control bytes (any byte up to ' ') are trimmed from the entry's text.
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
    text.pop_back();
  ControlRecord* record = Form_RecordOf(*b.document, f.select_element);
  if (!record) return;
  // longest_option is in bytes and spans every option of the current SELECT. The record gets the
  // running maximum.
  f.longest_option = std::max(f.longest_option, static_cast<int>(text.size()));
  record->longest_option = f.longest_option;
  const bool multiple = record->kind == EL_MULTI_LIST;
  // For a single list, each SELECTED option clears the flags of earlier ones and puts its text in
  // the element. Example: the second and fourth options are both SELECTED; the fourth ends chosen
  // and shown.
  if (f.option_selected && !multiple) {
    // One entry of a single list is chosen: the later SELECTED wins.
    for (FormOption& option : record->options)
      option.selected_initially = false;
    Document_SetText(*b.document, At(b, f.select_element), text);
  }
  record->options.push_back({std::move(text), std::move(f.option_value), f.option_selected});
  // The value is reset so that the next OPTION starts without this one's VALUE.
  f.option_value.reset();
  ++f.option_count;
}

}  // namespace

void FormBuilderHooks::Begin(DocBuilder& b, std::string_view action,
                             std::optional<std::string_view> method) {
  // An open SELECT is closed first, so its last option is stored before the new form begins.
  SelectEnd(b);
  Document& d = *b.document;
  const int index = Document_AddElement(b, EL_FORM_BEGIN);
  if (index < 0) return;
  // An empty ACTION submits to the document's own URL. Only METHOD "post" (in any case) gives
  // POST; anything else, or none, gives GET.
  Document_SetLink(d, At(b, index), action.empty() ? std::string_view(d.url) : action);
  At(b, index).form_method = method && Str_EqualNoCase(*method, "post") ? FORM_POST : FORM_GET;
  // The index of the form element is kept here, and AddControl writes it into each following
  // control's record.
  b.form.form_element = index;
}

void FormBuilderHooks::Input(DocBuilder& b, const FormInput& in) {
  const ElementType kind = InputType(in.type);
  int index = -1;
  ControlRecord* r = AddControl(b, kind, in.name, &index);
  if (!r) return;
  Document& d = *b.document;
  Element& e = At(b, index);
  // An absent VALUE becomes the empty string for the record's text.
  const std::string value = in.value.value_or(std::string());
  switch (kind) {
    case EL_TEXT_FIELD:
    case EL_PASSWORD: {
      if (in.value) Document_SetText(d, e, *in.value);
      r->text = value;
      if (in.size) {
        int columns = 0;
        int rows = 0;
        // SIZE is "columns[,rows]". Example: "30,3" gives 30 columns and, for a text field, 3
        // rows; a password field ignores the rows. "2000" clamps to 1000 columns. A part that is
        // not a number reads as 0 and leaves the default.
        std::string_view s = *in.size;
        const std::size_t comma = s.find(',');
        columns = Number(s.substr(0, comma)).value_or(0);
        if (comma != std::string_view::npos) rows = Number(s.substr(comma + 1)).value_or(0);
        if (columns > 0) r->columns = Columns(columns);
        if (kind == EL_TEXT_FIELD && rows > 0) r->rows = Rows(rows);
      }
      // Example: MAXLENGTH=3 with VALUE="hello" sets the record's text to "hel". The element's
      // document text was set above and keeps "hello".
      if (const auto limit = Number(in.maxlength); limit && *limit > 0) r->max_length = *limit;
      if (r->max_length > 0 && r->text.size() > std::size_t(r->max_length))
        r->text.resize(std::size_t(r->max_length));
      break;
    }
    case EL_CHECKBOX:
    case EL_RADIO:
      // A checkbox without VALUE sends "on"; a radio without one has empty text. The initial check
      // is kept separately from the current one for Form_Reset.
      Document_SetText(d, e, in.value ? *in.value : (kind == EL_CHECKBOX ? "on" : ""));
      r->initial_checked = r->checked = in.checked;
      break;
    case EL_SUBMIT:
      // A submit button's caption defaults to "Submit" and is also its element text. A reset
      // button's caption is kept only in the record.
      r->caption = in.value ? *in.value : "Submit";
      Document_SetText(d, e, r->caption);
      break;
    case EL_RESET:
      r->caption = in.value ? *in.value : "Reset";
      break;
    case EL_HIDDEN:
      if (in.value) Document_SetText(d, e, *in.value);
      // With has_window false, Form_Reset and the tab order skip hidden inputs and image-submit
      // inputs.
      r->has_window = false;
      break;
    case EL_IMAGE_SUBMIT:
      r->has_window = false;
      e.valign = ImageAlign(in.align);
      e.link_flags |= LINK_IS_LINK | LINK_SERVER_MAP;
      Document_SetLink(d, e, "Submit form");
      // The image button takes the builder's default image text span only when one is set (offset
      // 0 or more).
      if (b.default_image_offset >= 0) {
        e.text_offset = b.default_image_offset;
        e.text_length = b.default_image_length;
      }
      Document_SetImage(d, index, Image_Hooks().Find(in.src.value_or(std::string()), 0, 0));
      break;
    default:
      break;
  }
}

void FormBuilderHooks::SelectBegin(DocBuilder& b, std::optional<std::string_view> name,
                                   bool multiple, std::optional<std::string_view> size) {
  SelectEnd(b);
  // A missing or non-numeric SIZE gives 1 row.
  const int rows = Rows(Number(size).value_or(1));
  // Example: SIZE=3 without MULTIPLE gives a list box of 3 rows. No SIZE and no MULTIPLE gives a
  // combo.
  const ElementType kind = multiple ? EL_MULTI_LIST : rows > 1 ? EL_LIST_BOX : EL_COMBO;
  int index = -1;
  ControlRecord* r = AddControl(b, kind, name, &index);
  if (!r) return;
  // A multiple list with no SIZE, or SIZE 1, is given 4 rows.
  r->rows = kind == EL_MULTI_LIST && rows == 1 ? 4 : rows;
  BuilderFormState& f = b.form;
  f.select_element = index;
  f.select_kind = kind;
  f.option_count = 0;
  f.longest_option = 0;
  f.collecting_option = false;
}

void FormBuilderHooks::Option(DocBuilder& b, bool selected, std::optional<std::string_view> value) {
  // The previous option is stored first. An OPTION outside a SELECT is then ignored.
  FinishOption(b);
  BuilderFormState& f = b.form;
  if (f.select_element < 0) return;
  f.collecting_option = true;
  f.option_text.clear();
  f.option_selected = selected;
  f.option_value.reset();
  // VALUE is cut to kMaxOptionText bytes.
  if (value) f.option_value = std::string(value->substr(0, kMaxOptionText));
}

void FormBuilderHooks::SelectEnd(DocBuilder& b) {
  BuilderFormState& f = b.form;
  if (f.select_element < 0) return;
  FinishOption(b);
  if (ControlRecord* r = Form_RecordOf(*b.document, f.select_element)) {
    // When no option was marked SELECTED, the first one becomes the initial choice. For a single
    // list, its text is also put in the element.
    if (!r->options.empty() &&
        std::none_of(r->options.begin(), r->options.end(),
                     [](const FormOption& o) { return o.selected_initially; })) {
      r->options.front().selected_initially = true;
      if (r->kind != EL_MULTI_LIST)
        Document_SetText(*b.document, At(b, f.select_element), r->options.front().text);
    }
    // The current choice is rebuilt from the initial flags, so the control starts in its initial
    // state.
    r->selected.clear();
    for (const FormOption& option : r->options)
      r->selected.push_back(option.selected_initially);
  }
  f.select_element = -1;
  f.collecting_option = false;
}

void FormBuilderHooks::TextAreaBegin(DocBuilder& b, std::optional<std::string_view> cols,
                                     std::optional<std::string_view> name,
                                     std::optional<std::string_view> rows) {
  SelectEnd(b);
  int index = -1;
  ControlRecord* r = AddControl(b, EL_TEXT_AREA, name, &index);
  if (!r) return;
  const int c = Number(cols).value_or(0);
  const int n = Number(rows).value_or(0);
  // A missing or non-positive COLS gives 40 columns; ROWS gives 4 rows in the same way.
  r->columns = c > 0 ? Columns(c) : 40;
  r->rows = n > 0 ? Rows(n) : 4;
  // The text between the tags is gathered into text_area until TextAreaEnd.
  b.form.collecting_text_area = true;
  b.form.text_area.clear();
  b.form.text_area_element = index;
}

void FormBuilderHooks::TextAreaEnd(DocBuilder& b) {
  BuilderFormState& f = b.form;
  if (!f.collecting_text_area) return;
  f.collecting_text_area = false;
  if (ControlRecord* r = Form_RecordOf(*b.document, f.text_area_element)) {
    // The collected text becomes both the element's document text, which Form_Reset restores, and
    // the record's current text.
    Document_SetText(*b.document, At(b, f.text_area_element), f.text_area);
    r->text = f.text_area;
  }
  f.text_area.clear();
  f.text_area_element = -1;
}

void FormBuilderHooks::End(DocBuilder& b) {
  // An open SELECT or TEXTAREA is closed before FORM_END, so its options or text reach its record.
  SelectEnd(b);
  TextAreaEnd(b);
  Document_AddElement(b, EL_FORM_END);
}

void FormBuilderHooks::ShowControls(Document&, bool) {
  // The shell's widgets follow the document shown in their view.
}

}  // namespace kv
