// The document view; see document_view.h.
#include "shell/document_view.h"

#include <QMouseEvent>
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

DocumentView::DocumentView(BrowserWindow* window, QWidget* parent)
    : QAbstractScrollArea(parent), window_(window) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  viewport()->setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
  forms_ = new FormWidgets(window_, viewport());
  // Map pictures show their targets under the pointer.
  viewport()->setMouseTracking(true);
}

void DocumentView::WindowDestroyed() {
  window_ = nullptr;
  forms_->WindowDestroyed();
}

Document* DocumentView::document() const {
  return window_ ? Window_Documents(window_).Current() : nullptr;
}

void DocumentView::LayOut(Document& document) {
  Layout_All(document, *this);
  viewport()->update();
}

void DocumentView::LayOutIfNeeded(Document& document) {
  Layout_Continue(document, *this);
}

void DocumentView::ScrollToElement(Document& document, int element) {
  if (element < 0 || static_cast<std::size_t>(element) >= document.elements.size()) return;
  Layout_Continue(document, *this);
  SetScroll({0, std::clamp(document.elements[static_cast<std::size_t>(element)].top, 0,
                           document.scroll_limit_y)});
  Layout_ScrollLimits(document, *this);
  forms_->Place();
  viewport()->update();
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

ScrollPosition DocumentView::Scroll() {
  return window_ ? ScrollPosition{window_->scroll_x, window_->scroll_y} : ScrollPosition{};
}

void DocumentView::SetScroll(ScrollPosition position) {
  if (!window_) return;
  window_->scroll_x = position.x;
  window_->scroll_y = position.y;
}

void DocumentView::Invalidate(const Rect& r) {
  viewport()->update(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

void DocumentView::ScrollLimitsChanged(const Document& d) {
  const int unit = std::max(d.scroll_unit_y, 1);
  const int page = std::max(viewport()->height() / unit, 1);
  syncing_ = true;
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, d.scroll_limit_y / unit);
  bar->setPageStep(page);
  bar->setSingleStep(std::max((viewport()->height() + 1) / 8 / unit, 1));
  bar->setValue(Scroll().y / unit);
  syncing_ = false;
  // Layout has moved things: the control widgets follow their elements.
  forms_->Place();
}

void DocumentView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  QtPainter device(painter);
  RenderOptions options;
  const QRect area = event->rect();
  options.area = {area.left(), area.top(), area.right() + 1, area.bottom() + 1};
  options.scroll = Scroll();
  if (const Document* d = document()) {
    Render_Draw(*d, device, Fonts(), options);
  } else {
    device.FillRect(options.area, Render_BackgroundColor());
  }
}

void DocumentView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Layout decides: a new width lays out again, a new height moves the limits.
  if (Document* d = document()) Layout_Continue(*d, *this);
}

void DocumentView::scrollContentsBy(int, int) {
  if (syncing_) return;
  Document* d = document();
  if (!d) return;
  const int unit = std::max(d->scroll_unit_y, 1);
  SetScroll({0, std::min(verticalScrollBar()->value() * unit, d->scroll_limit_y)});
  d->top_element = Layout_TopElement(*d, Scroll().y);
  forms_->Place();
  viewport()->update();
}

void DocumentView::mouseMoveEvent(QMouseEvent* event) {
  if (window_ && !FormWidgets_PointerMoved(window_, event->position().toPoint()))
    Status_ShowText(window_, {});
}

void DocumentView::mouseReleaseEvent(QMouseEvent* event) {
  if (window_ && event->button() == Qt::LeftButton)
    FormWidgets_ImageClicked(window_, event->position().toPoint());
}

void DocumentView_InstallResolver() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  Layout_SetViewResolver([](BrowserWindow* window) -> LayoutView* {
    if (!Window_Exists(window) || !window->frame) return nullptr;
    auto* frame = dynamic_cast<FrameWindow*>(window->frame);
    return frame ? frame->view() : nullptr;
  });
}

}  // namespace kv::shell
