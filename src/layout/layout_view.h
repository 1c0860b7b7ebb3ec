// What layout asks of the window that shows a document: the fonts of its device,
// its client area, its scroll position, and repainting. The shell's document view
// implements it; the screenshot mode and tests have views of their own.
#pragma once

#include <functional>

#include "document/document.h"
#include "document/view_hooks.h"

namespace kv {

struct BrowserWindow;
class FontSystem;

class LayoutView {
 public:
  virtual ~LayoutView() = default;
  virtual FontSystem& Fonts() = 0;
  // The area documents are drawn in, at 0,0, without the vertical scroll bar.
  virtual Rect ClientRect() = 0;
  // The width of the vertical scroll bar beside the client area (repaints reach
  // under it).
  virtual int ScrollBarWidth() { return 0; }
  // The document pixel shown at the client area's top-left corner.
  virtual ScrollPosition Scroll() = 0;
  virtual void SetScroll(ScrollPosition position) = 0;
  // The rectangle (in client coordinates) must be drawn again.
  virtual void Invalidate(const Rect& /*rect*/) {}
  // The document's scroll limits or unit changed (the scroll bars follow them).
  virtual void ScrollLimitsChanged(const Document& /*document*/) {}
};

// How a window record finds its view: the shell (or the screenshot mode) installs
// the resolver; a window without a view is not laid out.
void Layout_SetViewResolver(std::function<LayoutView*(BrowserWindow*)> resolver);
LayoutView* Layout_ViewOf(BrowserWindow* window);

}  // namespace kv
