// Layout in the program; see layout_install.h.
#include "layout/layout_install.h"

#include "core/at_exit.h"
#include "core/preferences_file.h"
#include "core/startup.h"
#include "document/layout_hooks.h"
#include "layout/layout.h"
#include "layout/style_sheet.h"

namespace kv {

namespace {

// Forwards the document model's layout hooks to the incremental layout and to the style sheets
// looked up by name.
class ProgramLayoutHooks final : public LayoutHooks {
 public:
  void Continue(BrowserWindow* window, Document& document) override {
    Layout_Continue(window, document);
  }
  const StyleSheet* FindStyleSheet(std::string_view name) override { return Style_Find(name); }
};

}  // namespace

void Layout_Install() {
  // Static, so the object outlives every use of the pointer handed to Layout_SetHooks.
  static ProgramLayoutHooks hooks;
  Layout_SetHooks(&hooks);
  // The sheets are read from the preferences file in the kJapaneseFont start-up step, and
  // Style_FreeAll is queued for exit; the step always reports success.
  Startup_SetInitStep(InitStep::kJapaneseFont, [] {
    Style_LoadAll(Preferences_FilePath());
    AtExit_Add(Style_FreeAll);
    return true;
  });
}

}  // namespace kv
