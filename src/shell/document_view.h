// The document view of a frame: draws the window's current document, lays it out
// for its width, and scrolls it. It is the LayoutView of its window: layout
// measures with the screen's fonts, reads the view's client area and scroll
// position (kept in the window record) and asks it to repaint. A change of width
// lays the document out again; a change of height only moves the scroll limits.
//
// The user scrolls with the bars, the keys (line, page, top, bottom) and the
// wheel; the pointer over a link shows the link cursor and where it goes; a click
// follows it; a drag selects text (scrolling on a timer while the pointer is
// outside); Copy, Select All, Find and Save As act on the document shown. The
// decisions are made by the engine's view functions (layout/view_*.h); this
// class is the Qt side of them.
#pragma once

#include <QAbstractScrollArea>
#include <QTimer>
#include <optional>
#include <string>

#include "layout/layout_view.h"
#include "layout/view_find.h"
#include "layout/view_hit.h"
#include "layout/view_save.h"
#include "layout/view_scroll.h"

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

  // Scrolling: one step of a scroll code, vertically or horizontally, or to a
  // point (clamped to the limits, one repaint).
  void ScrollBy(ScrollCode code, bool vertical = true);
  void ScrollTo(int x, int y);
  // The scroll bars show the window record's position and the limits again.
  void SyncScrollBars();
  // The cursor for the busy level and the link under the pointer.
  void ReshowCursor();

  // The document commands.
  void Copy();
  void SelectAll();
  // Finds the window's find text; false (after the message) when it is not
  // there, and then the selection stays as it was.
  bool Find(const std::string& text, bool match_case, FindDirection direction,
            bool from_start = false);
  bool FindAgain(FindDirection direction = FindDirection::kForward);
  // The Find dialog of the window (text, case, from the start, direction).
  void ShowFindDialog();
  SaveResult SaveAs(const std::string& path, SaveFormat format);
  // Asks for a file name and a format, then saves.
  void SaveAsDialog();

  // The element the pointer is over, -1 when none (tests).
  int hoveredLink() const;
  bool autoScrolling() const { return drag_timer_.isActive(); }
  // What the drag's timer does every 150 ms: while the pointer is outside the
  // view, the last move again (tests call it in place of waiting).
  void AutoScrollStep();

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
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  int BusyLevel() const;
  // The selection changed: the frame's commands (Copy) follow it, since a
  // shortcut fires without asking whether its command is enabled.
  void SelectionChanged();
  ViewPoint ToDocument(QPoint client) const;
  void Hover(QPoint client);
  void ClearHover();
  void DragTo(QPoint client);
  void EndDrag();
  void Click(QPoint client, Qt::KeyboardModifiers modifiers);
  void RightClick(QPoint client);
  void ShowStatus(const std::string& engine_text);

  BrowserWindow* window_;
  bool syncing_ = false;  // the scroll bars are being set from the record

  // The drag: the button is down, the drag has started, where it was pressed
  // (document coordinates) and where the pointer was last (client coordinates).
  bool button_down_ = false;
  bool dragging_ = false;
  ViewPoint press_;
  QPoint last_point_;
  QTimer drag_timer_;
  FormWidgets* forms_;
};

// Window records find their frame's document view (installed once, by the first
// frame).
void DocumentView_InstallResolver();

}  // namespace kv::shell
