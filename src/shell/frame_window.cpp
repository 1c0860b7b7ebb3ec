// The frame window; see frame_window.h.
#include "shell/frame_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include "access/browser_window.h"
#include "core/status.h"
#include "shell/document_view.h"
#include "shell/engine_text.h"
#include "shell/form_widgets.h"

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
  status_text_ = new QLabel(this);
  gauge_ = new QProgressBar(this);
  gauge_->setRange(0, 100);
  gauge_->setMaximumWidth(120);
  gauge_->setTextVisible(false);
  gauge_->hide();
  statusBar()->addWidget(status_text_, 1);
  statusBar()->addPermanentWidget(gauge_);

  if (window_) Window_SetFrame(window_, this);
}

FrameWindow::~FrameWindow() {
  if (window_) Window_SetFrame(window_, nullptr);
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
  return status_text_->text();
}

int FrameWindow::gaugePercent() const {
  return gauge_->isHidden() ? -1 : gauge_->value();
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

void FrameWindow::ShowFormControls(Document&) {
  view_->formWidgets()->Place();
}

void FrameWindow::ScrollToElement(Document& document, int element) {
  view_->ScrollToElement(document, element);
}

void FrameWindow::DrawStatusText() {
  if (window_) status_text_->setText(EngineText_ToQString(Status_ShownText(window_)));
}

void FrameWindow::DrawGauge(int percent) {
  if (percent < 0) {
    gauge_->hide();
    return;
  }
  gauge_->setValue(std::min(percent, 100));
  gauge_->show();
}

void FrameWindow::WindowDestroyed() {
  window_ = nullptr;
  view_->WindowDestroyed();
}

void FrameWindow::closeEvent(QCloseEvent* event) {
  if (window_) {
    BrowserWindow* window = window_;
    window_ = nullptr;
    view_->WindowDestroyed();
    Window_SetFrame(window, nullptr);
    Window_Destroy(window);
  }
  event->accept();
}

}  // namespace kv::shell
