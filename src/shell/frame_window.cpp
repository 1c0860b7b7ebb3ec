// The frame window; see frame_window.h.
#include "shell/frame_window.h"

#include <QCloseEvent>

#include "access/browser_window.h"
#include "core/status.h"
#include "shell/document_view.h"
#include "shell/engine_text.h"
#include "shell/frame_controls.h"
#include "shell/status_bar.h"

namespace kv::shell {

QString FrameWindow_EmptyTitle() {
  return QStringLiteral("KESTRAVON - [No Document]");
}

FrameWindow::FrameWindow(BrowserWindow* window) : window_(window) {
  setWindowTitle(FrameWindow_EmptyTitle());
  resize(800, 600);
  // The program ends when its last frame closes, so a closed frame is gone.
  setAttribute(Qt::WA_DeleteOnClose, false);

  DocumentView_InstallResolver();
  view_ = new DocumentView(window_, this);
  setCentralWidget(view_);
  controls_ = new FrameControls(*this, window_, nullptr);

  if (window_) Window_SetFrame(window_, this);
}

FrameWindow::~FrameWindow() {
  if (window_) Window_SetFrame(window_, nullptr);
  // The controls answer focus changes, which the widgets' own destruction causes.
  delete controls_;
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
  view_->viewport()->update();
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

void FrameWindow::WindowDestroyed() {
  window_ = nullptr;
  controls_->windowDestroyed();
  view_->WindowDestroyed();
}

void FrameWindow::closeEvent(QCloseEvent* event) {
  if (window_) {
    BrowserWindow* window = window_;
    window_ = nullptr;
    view_->WindowDestroyed();
    controls_->windowDestroyed();
    Window_SetFrame(window, nullptr);
    Window_Destroy(window);
  }
  event->accept();
}

}  // namespace kv::shell
