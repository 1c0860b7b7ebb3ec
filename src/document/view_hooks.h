// What the document model asks of the window that shows a document: its scroll
// position (saved into a document when it is hidden and given back when it is
// shown again), scrolling to an element (the target of a "#fragment"), and the
// title of its frame. The document view installs the real hooks; until then
// there is no view: the position is 0,0 and scrolling never succeeds.
#pragma once

namespace kv {

struct BrowserWindow;
class Document;

struct ScrollPosition {
  int x = 0;
  int y = 0;
};

class ViewHooks {
 public:
  virtual ~ViewHooks() = default;
  virtual ScrollPosition Scroll(BrowserWindow* window);
  virtual void SetScroll(BrowserWindow* window, ScrollPosition position);
  // Brings the element's top to the top of the view (View_ScrollToElement);
  // false when it could not.
  virtual bool ScrollToElement(BrowserWindow* window, Document& document, int element);
  // The document's title changed, or another document is shown.
  virtual void RefreshTitle(BrowserWindow* window, const Document& document);
};

// The installed hooks; null installs ones that do nothing.
ViewHooks& View_Hooks();
void View_SetHooks(ViewHooks* hooks);

}  // namespace kv
