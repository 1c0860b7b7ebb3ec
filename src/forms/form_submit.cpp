// Submitting a form and the ISINDEX query; see forms.h.
#include <charconv>

#include "access/browser_window.h"
#include "access/window_load.h"
#include "core/error.h"
#include "core/message_format.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "document/document.h"
#include "document/jconv.h"
#include "document/jconv_output.h"
#include "forms/form_control.h"
#include "forms/form_encode.h"
#include "forms/forms.h"
#include "forms/image_map.h"
#include "platform/text_codec.h"

namespace kv {
namespace {

// The query as it is written: pairs joined by '&', every name and value in the
// submission's code.
class QueryWriter {
 public:
  // The writer appends into the caller's `query` and notes the first name it cannot write in
  // `out`.
  QueryWriter(FormSubmission& out, std::string& query, JapaneseCode code, int mode)
      : out_(out), query_(query), code_(code), mode_(mode) {}

  // Adds name=value; false (and nothing added) when the code cannot write them.
  bool Add(std::string_view name, std::string_view value) {
    // Both parts are converted before anything is appended, so a pair that fails leaves the query
    // as it was.
    const std::optional<std::string> n = Form_Convert(name, code_, mode_);
    const std::optional<std::string> v = Form_Convert(value, code_, mode_);
    if (!n || !v) {
      // Only the first failing name is kept, so the report names the earliest field in document
      // order.
      if (!out_.unexpressible) out_.unexpressible = std::string(name);
      return false;
    }
    // A separator goes before every pair but the first, giving "a=1&b=2".
    if (pairs_++ > 0) query_.push_back('&');
    Form_AppendEscaped(query_, *n);
    query_.push_back('=');
    Form_AppendEscaped(query_, *v);
    return true;
  }

 private:
  FormSubmission& out_;
  std::string& query_;
  JapaneseCode code_;
  int mode_;
  int pairs_ = 0;
};

std::string Decimal(long value) {
  char digits[24];
  // Twenty-four characters hold any 64-bit long with its sign.
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, end);
}

const Element* At(const Document& d, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= d.elements.size()) return nullptr;
  return &d.elements[std::size_t(index)];
}

// The action of the form that begins at `form`, or empty when it is no form.
std::string ActionOf(const Document& d, int form) {
  const Element* f = At(d, form);
  if (!f || f->type != EL_FORM_BEGIN) return {};
  std::string_view action = Document_Link(d, *f);
  // A form whose action is empty is sent to the document's own URL.
  return std::string(action.empty() ? std::string_view(d.url) : action);
}

void AddControl(const Document& d, const Element& e, QueryWriter& query) {
  const ControlRecord* r = Form_RecordOf(d, e);
  if (!r) return;
  const std::string_view name = Document_Name(d, e);
  switch (e.type) {
    case EL_TEXT_FIELD:
    case EL_PASSWORD:
    case EL_TEXT_AREA:
      query.Add(name, r->text);
      break;
    case EL_CHECKBOX:
    case EL_RADIO:
      // A checked box or button sends its VALUE text, and an unchecked one sends nothing.
      if (r->checked) query.Add(name, Document_Text(d, e));
      break;
    case EL_HIDDEN:
      query.Add(name, Document_Text(d, e));
      break;
    case EL_COMBO:
    case EL_LIST_BOX:
    case EL_MULTI_LIST:
      // Each option is sent by its Key (its VALUE, or its text without one). Combos and single
      // lists stop at their first selected option. A multiple list sends one pair for every
      // selected option, all under the same name.
      for (std::size_t i = 0; i < r->options.size() && i < r->selected.size(); ++i) {
        if (!r->selected[i]) continue;
        query.Add(name, r->options[i].Key());
        if (e.type != EL_MULTI_LIST) break;
      }
      break;
    default:
      break;
  }
}

}  // namespace

FormSubmission Form_BuildSubmission(const Document& d, int element, std::optional<FormPoint> click,
                                    JapaneseCode code, int mode) {
  FormSubmission out;
  const ControlRecord* record = Form_RecordOf(d, element);
  // An element that is not a control gives an empty submission with no URL.
  if (!record) return out;
  const int form = record->form;
  const Element* f = At(d, form);
  // Every case other than POST on a real form start is sent as a GET.
  out.post = f && f->type == EL_FORM_BEGIN && f->form_method == FORM_POST;
  const std::string action = ActionOf(d, form);
  if (action.empty()) return out;  // no form: the load of no address says so
  std::string query;
  QueryWriter writer(out, query, code, mode);
  // The walk follows `next` from the form start until the form's end or the document's end, adding
  // every control it meets in document order.
  for (int i = form; i >= 0;) {
    const Element& e = d.elements[std::size_t(i)];
    if (e.type == EL_FORM_END || e.type == EL_END) break;
    // This is set even when the password field is empty.
    if (e.type == EL_PASSWORD) out.has_password = true;
    AddControl(d, e, writer);
    i = e.next;
  }
  const Element& clicked = d.elements[std::size_t(element)];
  const std::string_view name = Document_Name(d, clicked);
  // Submit buttons are skipped by AddControl. Only the pressed one adds its caption, and only when
  // it has a NAME and a non-empty caption.
  if (clicked.type == EL_SUBMIT && clicked.name_offset >= 0 && !record->caption.empty())
    writer.Add(name, record->caption);
  // For example, an image button named "go" clicked at image point (12,5) adds go.x=12&go.y=5.
  // Without a name it adds x=12&y=5.
  if (clicked.type == EL_IMAGE_SUBMIT && click) {
    const MapPoint p = Map_ImagePoint(d, clicked, click->x, click->y);
    const bool named = clicked.name_offset >= 0;
    writer.Add(named ? std::string(name) + ".x" : "x", Decimal(p.x));
    writer.Add(named ? std::string(name) + ".y" : "y", Decimal(p.y));
  }
  // A POST keeps the query out of the address.
  if (out.post) {
    out.url = action;
    out.body = std::move(query);
  } else {
    // A GET with no pairs still ends in '?'.
    out.url = action + "?" + query;
  }
  return out;
}

FormSubmission Form_BuildIsIndexQuery(const Document& d, int element, JapaneseCode code, int mode) {
  FormSubmission out;
  const ControlRecord* record = Form_RecordOf(d, element);
  if (!record) return out;
  std::string base = ActionOf(d, record->form);
  if (base.empty()) base = d.url;
  base = base.substr(0, base.find('?'));
  const std::optional<std::string> text = Form_Convert(record->text, code, mode);
  if (!text) {
    out.unexpressible = std::string(Document_Name(d, d.elements[std::size_t(element)]));
    return out;
  }
  out.url = base + "?";
  Form_AppendEscaped(out.url, *text);
  return out;
}

namespace {

void Send(BrowserWindow* window, const Document& d, FormSubmission s) {
  // Text the code cannot write is reported with the field's name and the code's name, and nothing
  // is loaded.
  if (s.unexpressible) {
    const JapaneseCode code = Jconv_FormCode();
    const bool japanese = Prefs().use_japanese_dlgmsg;
    const std::string text = Message_Format(
        japanese ? platform::Sjis("フォームは送信されませんでした: \"{1}\" の内容には {2} "
                                  "で送れない文字があります.")
                 : std::string("The form was not sent: \"{1}\" holds characters that cannot be "
                               "sent in {2}."),
        {*s.unexpressible, std::string(Form_CodeName(code))});
    Error_Report(window, kMsgText, text);
    return;
  }
  LoadUrlOptions options;
  options.record = true;
  // The Referer is left out when the current document's own address is private.
  options.referer = Form_RefererOf(d);
  if (s.post) {
    options.is_post = true;
    options.post_data = std::move(s.body);
  } else {
    // A GET carries the fields in its address; with a password among them the
    // address is kept from history files, Referers and titles.
    options.private_url = s.has_password;
  }
  Window_LoadUrl(window, s.url, std::move(options));
}

}  // namespace

void Form_Submit(BrowserWindow* window, const Document& d, int element,
                 std::optional<FormPoint> click) {
  if (!Form_RecordOf(d, element)) return;
  Send(window, d, Form_BuildSubmission(d, element, click, Jconv_FormCode(), Jconv_Mode()));
}

void Form_IsIndexQuery(BrowserWindow* window, const Document& d, int element) {
  if (!Form_RecordOf(d, element)) return;
  Send(window, d, Form_BuildIsIndexQuery(d, element, Jconv_FormCode(), Jconv_Mode()));
}

bool Form_EnterPressed(BrowserWindow* window, const Document& d, int element) {
  const ControlRecord* record = Form_RecordOf(d, element);
  // Multi-line controls never submit on Enter, and false is returned for them.
  if (!record || record->MultiLine()) return false;
  const Element& e = d.elements[std::size_t(element)];
  if (e.type != EL_TEXT_FIELD && e.type != EL_PASSWORD) return false;
  int controls = 0;
  for (int i = record->form; i >= 0;) {
    const Element& c = d.elements[std::size_t(i)];
    if (c.type == EL_FORM_END || c.type == EL_END) break;
    const ControlRecord* r = Form_RecordOf(d, c);
    // Controls with a widget count, and image buttons count too, but hidden fields do not. So one
    // text field with a hidden field submits on Enter, while a text field with a submit button
    // does not.
    if (r && (r->has_window || c.type == EL_IMAGE_SUBMIT)) ++controls;
    i = c.next;
  }
  if (controls != 1) return false;
  // A field whose name starts with "isindex" takes the query path instead of a form submission.
  if (Document_Name(d, e).starts_with("isindex"))
    Form_IsIndexQuery(window, d, element);
  else
    Form_Submit(window, d, element);
  return true;
}

std::optional<std::string> Form_RefererOf(const Document& d) {
  // No Referer is given for a private document (its address carries what a password form sent) or
  // for one with an empty URL.
  if (d.private_url || d.url.empty()) return std::nullopt;
  return d.url;
}

}  // namespace kv
