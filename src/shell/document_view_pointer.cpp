// The document view and the pointer: hover over links, clicks that follow them,
// drags that select (with auto-scroll on a timer); see document_view.h.
#include <QApplication>
#include <QMouseEvent>

#include "access/browser_window.h"
#include "access/load_hooks.h"
#include "access/window_load.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "document/history_hooks.h"
#include "document/image_hooks.h"
#include "document/jconv.h"
#include "forms/forms.h"
#include "layout/view_link.h"
#include "layout/view_select.h"
#include "shell/document_view.h"
#include "shell/form_widgets.h"
#include "shell/frame_window.h"
#include "shell/frames.h"

namespace kv::shell {

namespace {

bool DoubleByte() {
  return Jconv_Mode() != 0;
}

}  // namespace

ViewPoint DocumentView::ToDocument(QPoint client) const {
  const ScrollPosition at =
      window_ ? ScrollPosition{window_->scroll_x, window_->scroll_y} : ScrollPosition{};
  return {client.x() + at.x, client.y() + at.y};
}

int DocumentView::hoveredLink() const {
  const Document* d = document();
  return d ? d->hovered_link : -1;
}

void DocumentView::ShowStatus(const std::string& text) {
  if (window_) Status_ShowText(window_, text);
}

void DocumentView::ReshowCursor() {
  const int level = BusyLevel();
  if (level >= 3)
    viewport()->setCursor(Qt::WaitCursor);
  else if (hoveredLink() >= 0)
    viewport()->setCursor(Qt::PointingHandCursor);
  else if (level == 2)
    viewport()->setCursor(Qt::BusyCursor);
  else
    viewport()->setCursor(Qt::ArrowCursor);
}

void DocumentView::Hover(QPoint client) {
  Document* d = document();
  if (!d || BusyLevel() >= 3) return;
  // Over a map picture or an image button the form side shows the target.
  if (window_ && FormWidgets_PointerMoved(window_, client)) return;
  const ViewPoint at = ToDocument(client);
  const int link = View_LinkAt(*d, at);
  if (link < 0) return ClearHover();
  const Element& e = d->elements[static_cast<std::size_t>(link)];
  // A map's text depends on the point inside it; any other link's only on the link.
  if (link == d->hovered_link && !(e.link_flags & LINK_CLIENT_MAP)) return;
  d->hovered_link = link;
  ShowStatus(View_HoverText(*d, link, at));
  ReshowCursor();
}

void DocumentView::ClearHover() {
  Document* d = document();
  if (!d || d->hovered_link < 0) return;
  d->hovered_link = -1;
  ShowStatus({});
  ReshowCursor();
}

void DocumentView::leaveEvent(QEvent* event) {
  QAbstractScrollArea::leaveEvent(event);
  if (!button_down_) ClearHover();
}

void DocumentView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint client = event->position().toPoint();
  if (!button_down_) return Hover(client);
  DragTo(client);
}

void DocumentView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  if (BusyLevel() >= 3 || !document()) {
    QApplication::beep();
    return;
  }
  button_down_ = true;
  dragging_ = false;
  last_point_ = event->position().toPoint();
  press_ = ToDocument(last_point_);
  drag_timer_.start();
}

void DocumentView::DragTo(QPoint client) {
  Document* d = document();
  if (!d) return EndDrag();
  last_point_ = client;
  // Outside the view the document scrolls an eighth of the view that way, and the
  // point is taken at the view's edge.
  const int w = viewport()->width();
  const int h = viewport()->height();
  int dx = 0;
  int dy = 0;
  if (client.x() < 0) dx = -View_LineStep(w);
  if (client.x() >= w) dx = View_LineStep(w);
  if (client.y() < 0) dy = -View_LineStep(h);
  if (client.y() >= h) dy = View_LineStep(h);
  if (dx != 0 || dy != 0) ScrollTo(Scroll().x + dx, Scroll().y + dy);
  const QPoint inside(std::clamp(client.x(), 0, std::max(w - 1, 0)),
                      std::clamp(client.y(), 0, std::max(h - 1, 0)));
  const ViewPoint at = ToDocument(inside);
  if (!dragging_) {
    if (!View_DragStarts(press_, ToDocument(client))) return;
    dragging_ = true;
    View_BeginSelection(*d, Fonts(), press_, DoubleByte());
  }
  if (View_ExtendSelection(*d, Fonts(), at, press_, DoubleByte())) viewport()->update();
}

void DocumentView::AutoScrollStep() {
  if (!button_down_) return drag_timer_.stop();
  // Only a pointer outside the view keeps the document moving.
  if (viewport()->rect().contains(last_point_)) return;
  DragTo(last_point_);
}

void DocumentView::EndDrag() {
  button_down_ = false;
  dragging_ = false;
  drag_timer_.stop();
}

void DocumentView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) return RightClick(event->position().toPoint());
  if (event->button() != Qt::LeftButton || !button_down_) return;
  const bool was_drag = dragging_;
  EndDrag();
  if (BusyLevel() >= 3) {
    QApplication::beep();
    return;
  }
  if (was_drag) {
    viewport()->update();
    SelectionChanged();
    return;
  }
  Click(event->position().toPoint(), event->modifiers());
}

void DocumentView::RightClick(QPoint client) {
  Document* d = document();
  if (!d || !window_) return;
  if (BusyLevel() >= 2) {
    QApplication::beep();
    return;
  }
  const int image = View_ImageAt(*d, ToDocument(client));
  if (image < 0) return;
  // A picture that has not arrived, or failed, is tried again on its own.
  const ImageRecord* record = Document_ImageOf(*d, d->elements[static_cast<std::size_t>(image)]);
  if (record && (record->Missing() || record->Failed()))
    Load_Hooks().LoadOneImage(window_, *d, image);
}

void DocumentView::Click(QPoint client, Qt::KeyboardModifiers modifiers) {
  Document* d = document();
  if (!d || !window_) return;
  // A map picture's area or an image button: loaded or submitted by the form side.
  if (FormWidgets_ImageClicked(window_, client)) return;
  const ViewPoint at = ToDocument(client);
  const int link = View_LinkAt(*d, at);
  if (link < 0) {
    View_ClearSelection(*d);
    viewport()->update();
    SelectionChanged();
    return;
  }
  const LinkTarget target = View_LinkTarget(*d, link, at);
  if (target.action == LinkClick::kNeedsImage) {
    Error_Report(window_, kMsgMapNeedsImage);
    return;
  }
  if (target.action != LinkClick::kLoad) return;
  // The load may replace the document: nothing below reads it again.
  // A page whose address carries a password form's values is never a Referer.
  const std::optional<std::string> referer = Form_RefererOf(*d);
  BrowserWindow* window = window_;
  if (modifiers & Qt::ShiftModifier) {
    // A new window, and the link counts as visited at once.
    if (Prefs().shift_lbutton_check_anchor) {
      const std::string& address = target.address;
      HistoryHooks& history = History_Hooks();
      history.RecordVisit(address.substr(0, address.find('#')), std::nullopt, history.Now());
      Document_MarkVisited(*d);
      viewport()->update();
    }
    if (FrameWindow* frame = Shell_OpenWindow()) {
      LoadUrlOptions options;
      options.record = true;
      options.referer = referer;
      Window_LoadUrl(frame->window(), target.address, std::move(options));
    }
    return;
  }
  if (modifiers & Qt::ControlModifier) {
    Window_DownloadUrl(window, target.address, referer);
    return;
  }
  LoadUrlOptions options;
  options.record = true;
  options.referer = referer;
  Window_LoadUrl(window, target.address, std::move(options));
}

}  // namespace kv::shell
