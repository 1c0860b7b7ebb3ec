// Forms: the controls of a document's forms, what the user does with them, and
// their submission. Forms_Install plugs the builder's form and map hooks and the
// map reader in. The view's widgets report what the user changes through
// Form_Set*, and ask for Form_Submit, Form_Reset, Form_RadioClicked,
// Form_IsIndexQuery and the tab order; the engine shows its own changes through
// the window's ControlHost (control_host.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/sjis.h"

namespace kv {

class Document;
struct BrowserWindow;

// Installs the form and map hooks of the builder and the "HTMLToMap" reader.
void Forms_Install();

// What the user did to a control's widget (text in engine bytes).
void Form_SetText(Document& document, int element, std::string_view text);
void Form_SetChecked(Document& document, int element, bool checked);
void Form_SetSelected(Document& document, int element, std::vector<bool> selected);

// A point in document coordinates (an image button's click).
struct FormPoint {
  int x = 0;
  int y = 0;
};

// What a submission sends.
struct FormSubmission {
  bool post = false;
  std::string url;   // GET: the action, '?' and the query; POST: the action
  std::string body;  // POST: the query
  // The form has a password field: what it sends must not be kept or shown.
  bool has_password = false;
  // The name of a field whose text the chosen code cannot write; the submission
  // is not sent then.
  std::optional<std::string> unexpressible;
};

// The submission of the form of control `element` (the control that caused it, and
// where an image button was clicked), in `code` under conversion mode `mode`.
FormSubmission Form_BuildSubmission(const Document& document, int element,
                                    std::optional<FormPoint> click, JapaneseCode code, int mode);
// The ISINDEX query of field `element`: the action up to its '?', '?', the text.
FormSubmission Form_BuildIsIndexQuery(const Document& document, int element, JapaneseCode code,
                                      int mode);

// Builds the submission with the preferences' code and loads it in `window`; text
// the code cannot write is reported and nothing is sent.
void Form_Submit(BrowserWindow* window, const Document& document, int element,
                 std::optional<FormPoint> click = std::nullopt);
void Form_IsIndexQuery(BrowserWindow* window, const Document& document, int element);
// Enter in a single-line field: submits when the field is its form's only control
// (an ISINDEX field by its query); true when it did.
bool Form_EnterPressed(BrowserWindow* window, const Document& document, int element);

// Every control of the form of `element` back to its initial state; the window's
// host shows them again.
void Form_Reset(BrowserWindow* window, Document& document, int element);
// The radio button `element` is checked and every other one of the document with
// the same name unchecked.
void Form_RadioClicked(BrowserWindow* window, Document& document, int element);

// Tab order: the control after (or before) `element` among its form's controls
// with a widget, wrapping within the form; -1 when there is none.
int Form_NextControl(const Document& document, int element, bool backwards);
// Moves the focus there through the window's host.
void Form_FocusNext(BrowserWindow* window, const Document& document, int element, bool backwards);

// The URL a document may be named by in a Referer: none for a page whose address
// carries what a password form sent.
std::optional<std::string> Form_RefererOf(const Document& document);

}  // namespace kv
