// What the document model and the builder ask of layout and style sheets: the
// incremental layout of a window's document after each block of input, and the
// style sheet a new document is drawn with. The layout subsystem installs the
// real hooks; until then nothing is laid out and documents have no sheet.
#pragma once

#include <string_view>

namespace kv {

struct BrowserWindow;
class Document;
struct StyleSheet;  // layout/

class LayoutHooks {
 public:
  virtual ~LayoutHooks() = default;
  // Lays out what is new in `document`, which `window` shows (Layout_Continue).
  virtual void Continue(BrowserWindow* window, Document& document);
  // The sheet registered under `name`, or null.
  virtual const StyleSheet* FindStyleSheet(std::string_view name);
};

// The installed hooks; null installs ones that do nothing.
LayoutHooks& Layout_Hooks();
void Layout_SetHooks(LayoutHooks* hooks);

}  // namespace kv
