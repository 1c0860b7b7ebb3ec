// What the builder does after each block of input and at the end: incremental
// layout, and the wait for the "#fragment" of the load, during which the window
// keeps showing what it showed until the target has arrived; see doc_builder.h.
#include "access/url.h"
#include "core/error.h"
#include "core/message_format.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/status.h"
#include "document/doc_builder.h"
#include "document/layout_hooks.h"
#include "document/view_hooks.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

// Once something can be shown, the window takes input again: the load goes on as
// an ordinary one (busy level 2) rather than a blocking one.
void LowerBusyLevel(BrowserWindow* window) {
  if (Status_Level(window) > 2) Status_SetLevels(window, 2, 1);
}

// The fragment's element, when it has arrived and something follows it.
int ArrivedTarget(const DocBuilder& b) {
  const int target = Document_FindName(*b.document, *b.fragment);
  return target >= 0 && target != b.document->last_element ? target : -1;
}

}  // namespace

void Builder_BlockDone(DocBuilder& b) {
  Document& d = *b.document;
  if (d.complete) return;
  if (b.fragment) {
    const int target = ArrivedTarget(b);
    if (target < 0) return;
    Layout_Hooks().Continue(b.window, d);
    if (View_Hooks().ScrollToElement(b.window, d, target)) {
      LowerBusyLevel(b.window);
      b.fragment.reset();
    } else {
      d.last_complete_line = -1;  // the next pass lays out everything again
    }
    return;
  }
  LowerBusyLevel(b.window);
  if (!d.elements.empty()) Layout_Hooks().Continue(b.window, d);
}

void Builder_Finish(DocBuilder& b) {
  Document& d = *b.document;
  Document_AddElement(b, EL_END);
  d.complete = true;
  if (d.cut) {
    const bool japanese = Prefs().use_japanese_dlgmsg;
    Error_Report(b.window, kMsgText,
                 Message_Format(japanese ? platform::Sjis("ページ '{1}' は大き過ぎるため、"
                                                          "始めの部分だけを表示します.")
                                         : std::string("The page '{1}' is larger than the program "
                                                       "shows, so only its beginning is shown."),
                                {Url_ForDisplay(d.url)}));
  }
  if (b.fragment) {
    // A fragment that never arrived is left to the loader, which lays the
    // document out when the load ends.
    const int target = ArrivedTarget(b);
    if (target < 0) return;
    LowerBusyLevel(b.window);
    Layout_Hooks().Continue(b.window, d);
    View_Hooks().ScrollToElement(b.window, d, target);
    return;
  }
  LowerBusyLevel(b.window);
  Layout_Hooks().Continue(b.window, d);
}

void Builder_Abort(DocBuilder& b) {
  Document_AddElement(b, EL_END);
  Layout_Hooks().Continue(b.window, *b.document);
}

}  // namespace kv
