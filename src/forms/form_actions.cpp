// What the user does with controls: typing, checking, choosing, reset, radio
// groups and the tab order; and the registry of control hosts and metrics.
#include <algorithm>
#include <unordered_map>

#include "document/document.h"
#include "forms/control_host.h"
#include "forms/form_control.h"
#include "forms/forms.h"

namespace kv {
namespace {

// This is a function-local static, built on first use and keyed by window pointer, so each window
// has at most one host.
std::unordered_map<const BrowserWindow*, ControlHost*>& Hosts() {
  static std::unordered_map<const BrowserWindow*, ControlHost*> hosts;
  return hosts;
}

// `metrics` starts at the fixed metrics, and Forms_SetMetrics puts it back to them when given
// null, so Forms_Metrics never dereferences null.
const FixedControlMetrics kFixedMetrics;
const ControlMetrics* metrics = &kFixedMetrics;

// A window without a registered host, as in tests, gets no notice; only the record changes.
void Changed(BrowserWindow* window, const Document& d, int element) {
  if (ControlHost* host = Forms_Host(window)) host->ControlChanged(d, element);
}

}  // namespace

// Registering a second host for a window replaces the first. Null erases the entry.
void Forms_SetHost(BrowserWindow* window, ControlHost* host) {
  if (host)
    Hosts()[window] = host;
  else
    Hosts().erase(window);
}

ControlHost* Forms_Host(BrowserWindow* window) {
  auto it = Hosts().find(window);
  return it == Hosts().end() ? nullptr : it->second;
}

const ControlMetrics& Forms_Metrics() {
  return *metrics;
}

void Forms_SetMetrics(const ControlMetrics* installed) {
  metrics = installed ? installed : &kFixedMetrics;
}

void Form_SetText(Document& d, int element, std::string_view text) {
  ControlRecord* r = Form_RecordOf(d, element);
  if (!r) return;
  r->text.assign(text);
  // A positive max_length cuts the stored text to that many bytes. Example: max_length 5 and
  // "abcdefg" give "abcde". Zero or less means no limit.
  if (r->max_length > 0 && r->text.size() > std::size_t(r->max_length))
    r->text.resize(std::size_t(r->max_length));
}

void Form_SetChecked(Document& d, int element, bool checked) {
  if (ControlRecord* r = Form_RecordOf(d, element)) r->checked = checked;
}

void Form_SetSelected(Document& d, int element, std::vector<bool> selected) {
  ControlRecord* r = Form_RecordOf(d, element);
  if (!r) return;
  // The flags are fitted to the option count: extra flags are dropped and missing ones are false.
  selected.resize(r->options.size(), false);
  if (r->kind != EL_MULTI_LIST) {
    // A single list chooses one entry at most: the first one given.
    bool seen = false;
    // Example: [false, true, true] on a single list becomes [false, true, false].
    for (std::size_t i = 0; i < selected.size(); ++i) {
      if (seen) selected[i] = false;
      if (selected[i]) seen = true;
    }
  }
  r->selected = std::move(selected);
}

// Walks the form's chain from the element in the clicked control's `form`, up to FORM_END or END.
// Only controls with a window are reset: text from the element's document text, checks from
// initial_checked, lists from each option's selected_initially. Each reset control is reported to
// the host.
void Form_Reset(BrowserWindow* window, Document& d, int element) {
  const ControlRecord* clicked = Form_RecordOf(d, element);
  if (!clicked) return;
  for (int i = clicked->form; i >= 0;) {
    const Element& e = d.elements[std::size_t(i)];
    if (e.type == EL_FORM_END || e.type == EL_END) break;
    const int next = e.next;
    if (ControlRecord* r = Form_RecordOf(d, e); r && r->has_window) {
      switch (e.type) {
        case EL_TEXT_FIELD:
        case EL_PASSWORD:
        case EL_TEXT_AREA:
          r->text.assign(Document_Text(d, e));
          break;
        case EL_CHECKBOX:
        case EL_RADIO:
          r->checked = r->initial_checked;
          break;
        case EL_COMBO:
        case EL_LIST_BOX:
        case EL_MULTI_LIST: {
          std::vector<bool> initial;
          for (const FormOption& option : r->options)
            initial.push_back(option.selected_initially);
          // This goes through Form_SetSelected so that a single list again keeps at most one
          // chosen entry.
          Form_SetSelected(d, i, std::move(initial));
          break;
        }
        default:
          break;
      }
      Changed(window, d, i);
    }
    i = next;
  }
}

// Nothing happens unless `element` has a record of kind EL_RADIO. Every same-named radio in the
// document is set: the clicked one on, the others off.
void Form_RadioClicked(BrowserWindow* window, Document& d, int element) {
  const ControlRecord* clicked = Form_RecordOf(d, element);
  if (!clicked || clicked->kind != EL_RADIO) return;
  const std::string_view name = Document_Name(d, d.elements[std::size_t(element)]);
  // The group is the document's, not the form's: a button of the same name in
  // another form goes off too.
  for (std::size_t i = 0; i < d.elements.size(); ++i) {
    const Element& e = d.elements[i];
    if (e.type != EL_RADIO) continue;
    ControlRecord* r = Form_RecordOf(d, e);
    if (!r || Document_Name(d, e) != name) continue;
    const bool on = static_cast<int>(i) == element;
    // Buttons already in the right state are skipped, so the host hears only of the ones that
    // changed.
    if (r->checked == on) continue;
    r->checked = on;
    Changed(window, d, static_cast<int>(i));
  }
}

namespace {

bool Focusable(const Document& d, const Element& e) {
  const ControlRecord* r = Form_RecordOf(d, e);
  return r && r->has_window;
}

}  // namespace

// Returns -1 when `element` has no record or the form has no control with a window.
int Form_NextControl(const Document& d, int element, bool backwards) {
  const ControlRecord* current = Form_RecordOf(d, element);
  if (!current) return -1;
  // The form's controls in document order.
  std::vector<int> order;
  for (int i = current->form; i >= 0;) {
    const Element& e = d.elements[std::size_t(i)];
    if (e.type == EL_FORM_END || e.type == EL_END) break;
    const ControlRecord* r = Form_RecordOf(d, e);
    // Only controls whose record names the same form element are collected. Hidden and
    // image-submit inputs have no window and are left out.
    if (Focusable(d, e) && r->form == current->form) order.push_back(i);
    i = e.next;
  }
  if (order.empty()) return -1;
  auto it = std::find(order.begin(), order.end(), element);
  // A control outside the order, such as one without a window, goes to the form's first control.
  if (it == order.end()) return order.front();
  const auto at = static_cast<std::size_t>(it - order.begin());
  const std::size_t n = order.size();
  // The order wraps around. Example: for order [5, 9, 12], forward from 12 gives index (2+1)%3 =
  // 0, which is 5. Backwards from 5 gives (0+3-1)%3 = 2, which is 12.
  return order[backwards ? (at + n - 1) % n : (at + 1) % n];
}

void Form_FocusNext(BrowserWindow* window, const Document& d, int element, bool backwards) {
  const int next = Form_NextControl(d, element, backwards);
  if (next < 0) return;
  // Focus moves only when there is a next control and the window has a host.
  if (ControlHost* host = Forms_Host(window)) host->FocusControl(d, next);
}

}  // namespace kv
