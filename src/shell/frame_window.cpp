// The frame window; see frame_window.h.
#include "shell/frame_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "access/browser_window.h"
#include "core/async.h"
#include "core/status.h"
#include "shell/about_box.h"
#include "shell/document_view.h"
#include "shell/engine_text.h"
#include "shell/form_widgets.h"
#include "shell/frame_controls.h"
#include "shell/frames.h"
#include "shell/status_bar.h"

namespace kv::shell {

QString FrameWindow_EmptyTitle() {
  return QStringLiteral("KESTRAVON - [No Document]");
}

FrameWindow::FrameWindow(BrowserWindow* window) : window_(window) {
  setWindowTitle(FrameWindow_EmptyTitle());
  resize(800, 600);
  // Whoever opens a frame decides whether it deletes itself when it closes.
  setAttribute(Qt::WA_DeleteOnClose, false);

  DocumentView_InstallResolver();
  auto* body = new QWidget(this);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  strip_ = new QWidget(body);
  strip_layout_ = new QVBoxLayout(strip_);
  strip_layout_->setContentsMargins(0, 0, 0, 0);
  strip_layout_->setSpacing(0);
  strip_->hide();  // until a bar is plugged in
  view_ = new DocumentView(window_, body);
  column->addWidget(strip_);
  column->addWidget(view_, 1);
  setCentralWidget(body);
  view_->setFocus();

  // The menus, the toolbar and the status bar; the document's commands come back
  // here through CommandTarget.
  controls_ = new FrameControls(*this, window_, this);
  SetStopButton(controls_->button(CommandId::kStop));

  // Clicks into a busy frame are filtered before any of its widgets sees them.
  qApp->installEventFilter(this);
  Shell_FrameCreated(this);
  if (window_) Window_SetFrame(window_, this);
}

FrameWindow::~FrameWindow() {
  Shell_FrameGone(this);
  if (window_) Window_SetFrame(window_, nullptr);
  // The controls answer focus changes, which the widgets' own destruction causes.
  delete controls_;
  controls_ = nullptr;
}

void FrameWindow::SetSlot(QPointer<QWidget>& slot, QWidget* widget, int position) {
  if (slot) slot->deleteLater();
  slot = widget;
  if (widget) {
    widget->setParent(strip_);
    strip_layout_->insertWidget(std::min(position, strip_layout_->count()), widget);
    widget->show();
  }
  strip_->setVisible(button_bar_ || url_bar_);
}

void FrameWindow::SetButtonBar(QWidget* bar) {
  SetSlot(button_bar_, bar, 0);
}

void FrameWindow::SetUrlBarStrip(QWidget* strip) {
  SetSlot(url_bar_, strip, button_bar_ ? 1 : 0);
}

bool FrameWindow::FocusToolbarStrip() {
  for (QWidget* bar : {url_bar_.data(), button_bar_.data(), controls_->strip()}) {
    if (!bar) continue;
    // The first control of the bar that takes the focus from the keyboard.
    QWidget* target = bar->focusPolicy() & Qt::TabFocus ? bar : nullptr;
    if (!target) {
      for (QWidget* child : bar->findChildren<QWidget*>()) {
        if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(bar)) {
          target = child;
          break;
        }
      }
    }
    if (target) {
      target->setFocus(Qt::TabFocusReason);
      return true;
    }
  }
  return false;
}

QString FrameWindow::documentText() const {
  Document* shown = view_->document();
  if (!shown) return {};
  std::optional<std::string> text = Window_Documents(window_).ExportText(*shown);
  QString plain = text ? EngineText_ToQString(*text) : QString();
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));  // the export's line ends
  return plain;
}

QString FrameWindow::statusText() const {
  return controls_->statusBar()->statusText();
}

int FrameWindow::gaugePercent() const {
  return controls_->statusBar()->gauge();
}

void FrameWindow::SetTitle(std::string_view title) {
  setWindowTitle(EngineText_ToQString(title));
}

void FrameWindow::LayOut(Document& document) {
  view_->LayOut(document);
}

void FrameWindow::LayOutIfNeeded(Document& document) {
  view_->LayOutIfNeeded(document);
}

void FrameWindow::RedrawView() {
  if (Document* shown = view_->document()) view_->LayOutIfNeeded(*shown);
  view_->SyncScrollBars();
  view_->viewport()->update();
}

void FrameWindow::ShowFormControls(Document&) {
  view_->formWidgets()->Place();
}

void FrameWindow::ScrollToElement(Document& document, int element) {
  view_->ScrollToElement(document, element);
}

void FrameWindow::DrawStatusText() {
  controls_->showStatusText();
}

void FrameWindow::DrawGauge(int percent) {
  controls_->showGauge(percent);
}

void FrameWindow::SetBusy(bool busy) {
  controls_->setBusy(busy);
}

void FrameWindow::RefreshCommands() {
  controls_->refreshAfterLoad();
}

void FrameWindow::RefreshFrame() {
  controls_->refreshAddress();
}

bool FrameWindow::StopAnimation() {
  return controls_->stopAnimation();
}

void FrameWindow::RestoreAnimation(bool was_running) {
  controls_->restoreAnimation(was_running);
}

bool FrameWindow::Carries(CommandId id) const {
  switch (id) {
    case CommandId::kNewWindow:
    case CommandId::kClose:
    case CommandId::kExit:
    case CommandId::kAbout:
    case CommandId::kNextWindow:
      return true;
    case CommandId::kSaveAs:
    case CommandId::kCopy:
    case CommandId::kSelectAll:
    case CommandId::kFind:
    case CommandId::kFindAgain:
      return window_ != nullptr && view_->document() != nullptr;
    default:
      return false;
  }
}

void FrameWindow::Carry(CommandId id) {
  switch (id) {
    case CommandId::kNewWindow:
      Shell_OpenWindow();
      return;
    case CommandId::kClose:
      close();
      return;
    case CommandId::kExit:
      // As closing the last window: with work still running, ask first.
      if (!Async_Threads().empty() && !Shell_AskExit()) return;
      Shell_Exit();
      return;
    case CommandId::kAbout:
      AboutBox_Show();
      return;
    case CommandId::kNextWindow: {
      // The frame after this one in the window list, round to the first.
      std::vector<FrameWindow*> frames = Shell_Frames();
      auto at = std::find(frames.begin(), frames.end(), this);
      if (frames.size() < 2 || at == frames.end()) return;
      FrameWindow* next = ++at == frames.end() ? frames.front() : *at;
      next->raise();
      next->activateWindow();
      return;
    }
    case CommandId::kSaveAs:
      view_->SaveAsDialog();
      return;
    case CommandId::kCopy:
      view_->Copy();
      return;
    case CommandId::kSelectAll:
      view_->SelectAll();
      return;
    case CommandId::kFind:
      view_->ShowFindDialog();
      return;
    case CommandId::kFindAgain:
      view_->FindAgain();
      return;
    default:
      return;
  }
}

void FrameWindow::ReshowCursor() {
  // The hourglass while the window blocks, the busy arrow while it loads in the
  // background of what the user does; the view adds the link cursor.
  const int level = window_ ? Status_Level(window_) : 0;
  if (level >= 3)
    setCursor(Qt::WaitCursor);
  else if (level == 2)
    setCursor(Qt::BusyCursor);
  else
    unsetCursor();
  view_->ReshowCursor();
}

void FrameWindow::WindowDestroyed() {
  window_ = nullptr;
  controls_->windowDestroyed();
  view_->WindowDestroyed();
}

bool FrameWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick)
    return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this || !window_ || Status_Level(window_) < 3) return false;
  // The Stop button still stops; every other click only brings the frame forward.
  if (stop_button_ && (widget == stop_button_ || stop_button_->isAncestorOf(widget))) return false;
  if (type == QEvent::MouseButtonPress) {
    activateWindow();
    QApplication::beep();
  }
  return true;
}

void FrameWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Shell_FrameActivated(this);
}

void FrameWindow::closeEvent(QCloseEvent* event) {
  if (window_ && !Shell_Exiting()) {
    // The last window closing ends the program: with work still running, ask.
    const bool last = Window_Count() == 1;
    if (last && !Async_Threads().empty() && !Shell_AskExit()) {
      event->ignore();
      return;
    }
    Shell_SavePlacement(*this);
  }
  const bool had_window = window_ != nullptr;
  if (window_) {
    BrowserWindow* window = window_;
    window_ = nullptr;
    view_->WindowDestroyed();
    controls_->windowDestroyed();
    Window_SetFrame(window, nullptr);
    Window_Destroy(window);
  }
  event->accept();
  if (had_window && !Shell_Exiting() && Window_Count() == 0) Shell_Exit();
}

}  // namespace kv::shell
