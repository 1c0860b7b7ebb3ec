// The document view: drawing, layout and scrolling; see document_view.h. The
// pointer is in document_view_pointer.cpp, the keys and commands in
// document_view_commands.cpp.
#include "shell/document_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "access/browser_window.h"
#include "core/status.h"
#include "layout/layout.h"
#include "layout/render.h"
#include "shell/form_widgets.h"
#include "shell/frame_window.h"
#include "shell/qt_fonts.h"
#include "shell/qt_painter.h"

namespace kv::shell {

// window_ becomes null after WindowDestroyed, so every accessor below checks it before use.
DocumentView::DocumentView(BrowserWindow* window, QWidget* parent)
    : QAbstractScrollArea(parent), window_(window) {
  // An always-present vertical bar keeps the viewport width from changing when a document grows
  // past one screen.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameShape(QFrame::NoFrame);
  viewport()->setAutoFillBackground(false);
  // Mouse tracking lets moves without a pressed button reach the viewport.
  viewport()->setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // While a drag holds the pointer outside the view, the last move repeats.
  drag_timer_.setInterval(150);
  // The timer drives AutoScrollStep every 150 ms while a drag is outside the view.
  connect(&drag_timer_, &QTimer::timeout, this, [this] { AutoScrollStep(); });
  // The control widgets are children of the viewport, so they are clipped to it and move with it.
  forms_ = new FormWidgets(window_, viewport());
}

// The drag ends while window_ is still set, then the control widgets are told the window is gone.
void DocumentView::WindowDestroyed() {
  EndDrag();
  window_ = nullptr;
  forms_->WindowDestroyed();
}

Document* DocumentView::document() const {
  return window_ ? Window_Documents(window_).Current() : nullptr;
}

int DocumentView::BusyLevel() const {
  return window_ ? Status_Level(window_) : 0;
}

void DocumentView::LayOut(Document& document) {
  Layout_All(document, *this);
  viewport()->update();
}

void DocumentView::LayOutIfNeeded(Document& document) {
  Layout_Continue(document, *this);
}

void DocumentView::ScrollToElement(Document& document, int element) {
  // An out-of-range index is ignored. Continuing the layout first makes sure the element has its
  // top position.
  if (element < 0 || static_cast<std::size_t>(element) >= document.elements.size()) return;
  Layout_Continue(document, *this);
  ScrollTo(0, document.elements[static_cast<std::size_t>(element)].top);
}

void DocumentView::ScrollBy(ScrollCode code, bool vertical) {
  Document* d = document();
  if (!d) return;
  const ScrollPosition at = Scroll();
  if (vertical)
    ScrollTo(at.x, View_ScrollTarget(code, at.y, d->scroll_limit_y, viewport()->height()));
  else
    ScrollTo(View_ScrollTarget(code, at.x, d->scroll_limit_x, viewport()->width()), at.y);
}

void DocumentView::ScrollTo(int x, int y) {
  Document* d = document();
  if (!d) return;
  // Both coordinates are clamped to the document's limits, and a move to the current position does
  // nothing. Otherwise the position is stored, the top element and the bars are updated, the
  // controls are re-placed, and the viewport repaints.
  const ScrollPosition to{View_ClampScroll(x, d->scroll_limit_x),
                          View_ClampScroll(y, d->scroll_limit_y)};
  const ScrollPosition at = Scroll();
  if (to.x == at.x && to.y == at.y) return;
  SetScroll(to);
  d->top_element = Layout_TopElement(*d, to.y);
  SyncScrollBars();
  // The control widgets follow their elements.
  forms_->Place();
  viewport()->update();
}

void DocumentView::SyncScrollBars() {
  const Document* d = document();
  // setValue below can call scrollContentsBy. The flag makes that call return, so syncing does not
  // scroll again.
  syncing_ = true;
  QScrollBar* v = verticalScrollBar();
  QScrollBar* h = horizontalScrollBar();
  if (!d) {
    v->setRange(0, 0);
    h->setRange(0, 0);
  } else {
    // The vertical bar counts in units of scroll_unit_y (at least 1, so no division by zero). For
    // example, a limit of 1200 with a unit of 20 gives a range of 0 to 60, and value 60 maps back
    // to y 1200 in scrollContentsBy. The horizontal bar counts in pixels.
    const int unit = std::max(d->scroll_unit_y, 1);
    v->setRange(0, d->scroll_limit_y / unit);
    v->setPageStep(std::max(View_PageStep(viewport()->height()) / unit, 1));
    v->setSingleStep(std::max(View_LineStep(viewport()->height()) / unit, 1));
    v->setValue(Scroll().y / unit);
    h->setRange(0, std::max(d->scroll_limit_x, 0));
    h->setPageStep(std::max(View_PageStep(viewport()->width()), 1));
    h->setSingleStep(std::max(View_LineStep(viewport()->width()), 1));
    h->setValue(Scroll().x);
  }
  syncing_ = false;
}

FontSystem& DocumentView::Fonts() {
  return QtFonts_Screen();
}

Rect DocumentView::ClientRect() {
  return {0, 0, viewport()->width(), viewport()->height()};
}

int DocumentView::ScrollBarWidth() {
  return verticalScrollBar()->width();
}

// The position lives in the BrowserWindow. Without a window it reads as 0, 0, and SetScroll does
// nothing.
ScrollPosition DocumentView::Scroll() {
  return window_ ? ScrollPosition{window_->scroll_x, window_->scroll_y} : ScrollPosition{};
}

void DocumentView::SetScroll(ScrollPosition position) {
  if (!window_) return;
  window_->scroll_x = position.x;
  window_->scroll_y = position.y;
}

void DocumentView::Invalidate(const Rect& r) {
  // Rect's right and bottom are exclusive, so their differences are the width and height QRect
  // expects.
  viewport()->update(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

void DocumentView::ScrollLimitsChanged(const Document&) {
  SyncScrollBars();
  // Layout has moved things: the control widgets follow their elements.
  forms_->Place();
}

void DocumentView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  QtPainter device(painter);
  RenderOptions options;
  const QRect area = event->rect();
  // QRect's right() and bottom() are inclusive, hence the +1. For example, x 10 with width 5 has
  // right() 14, which becomes 15 here.
  options.area = {area.left(), area.top(), area.right() + 1, area.bottom() + 1};
  options.scroll = Scroll();
  if (const Document* d = document()) {
    Render_Draw(*d, device, Fonts(), options);
  } else {
    device.FillRect(options.area, Render_BackgroundColor());
  }
}

void DocumentView::resizeEvent(QResizeEvent* event) {
  // The base class runs first, so the viewport already has its new size when layout reads
  // ClientRect.
  QAbstractScrollArea::resizeEvent(event);
  // Layout decides: a new width lays out again, a new height moves the limits.
  if (Document* d = document()) Layout_Continue(*d, *this);
}

// The deltas are ignored: the position is read from the bars themselves, with the vertical value
// turned back into pixels by the same unit SyncScrollBars used.
void DocumentView::scrollContentsBy(int, int) {
  if (syncing_) return;
  Document* d = document();
  if (!d) return;
  const int unit = std::max(d->scroll_unit_y, 1);
  ScrollTo(horizontalScrollBar()->value(), verticalScrollBar()->value() * unit);
}

void DocumentView_InstallResolver() {
  // The static flag makes repeated calls install the resolver only once.
  static bool installed = false;
  if (installed) return;
  installed = true;
  // A window maps to a view only if it still exists and its frame is a FrameWindow; otherwise
  // layout gets null.
  Layout_SetViewResolver([](BrowserWindow* window) -> LayoutView* {
    if (!Window_Exists(window) || !window->frame) return nullptr;
    auto* frame = dynamic_cast<FrameWindow*>(window->frame);
    return frame ? frame->view() : nullptr;
  });
}

}  // namespace kv::shell
