// The document view of a frame: draws the window's current document, lays it out
// for its width, and scrolls it vertically. It is the LayoutView of its window:
// layout measures with the screen's fonts, reads the view's client area and scroll
// position (kept in the window record) and asks it to repaint. A change of width
// lays the document out again; a change of height only moves the scroll limits.
#pragma once

#include <QAbstractScrollArea>

#include "layout/layout_view.h"

namespace kv {
struct BrowserWindow;
}

namespace kv::shell {

class FormWidgets;

class DocumentView final : public QAbstractScrollArea, public LayoutView {
 public:
  explicit DocumentView(BrowserWindow* window, QWidget* parent = nullptr);

  // The window record goes: the view shows nothing from now on.
  void WindowDestroyed();
  // The window's current document, or null.
  Document* document() const;
  // Lays the document out from the top, or only what is new, and draws it.
  void LayOut(Document& document);
  void LayOutIfNeeded(Document& document);
  // Brings the element's top to the top of the view.
  void ScrollToElement(Document& document, int element);
  // The widgets of the document's form controls.
  FormWidgets* formWidgets() const { return forms_; }

  // LayoutView.
  FontSystem& Fonts() override;
  Rect ClientRect() override;
  int ScrollBarWidth() override;
  ScrollPosition Scroll() override;
  void SetScroll(ScrollPosition position) override;
  void Invalidate(const Rect& rect) override;
  void ScrollLimitsChanged(const Document& document) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  BrowserWindow* window_;
  bool syncing_ = false;  // the scroll bar is being set from the record
  FormWidgets* forms_;
};

// Window records find their frame's document view (installed once, by the first
// frame).
void DocumentView_InstallResolver();

}  // namespace kv::shell
