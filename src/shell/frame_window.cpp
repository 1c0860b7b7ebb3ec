// The frame window; see frame_window.h.
#include "shell/frame_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>

#include "access/browser_window.h"
#include "core/preferences.h"
#include "core/status.h"
#include "platform/text_codec.h"
#include "shell/engine_text.h"

namespace kv::shell {

QString FrameWindow_EmptyTitle() {
  return QStringLiteral("KESTRAVON - [No Document]");
}

FrameWindow::FrameWindow(BrowserWindow* window) : window_(window) {
  setWindowTitle(FrameWindow_EmptyTitle());
  resize(800, 600);
  // The program ends when its last frame closes, so a closed frame is gone.
  setAttribute(Qt::WA_DeleteOnClose, false);

  view_ = new QPlainTextEdit(this);
  view_->setReadOnly(true);
  view_->setLineWrapMode(QPlainTextEdit::NoWrap);
  view_->setFont(QFont(QStringLiteral("Monospace")));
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
  return view_->toPlainText();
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

void FrameWindow::ShowDocument(Document* document) {
  if (!window_) return;
  std::optional<std::string> text;
  if (document) text = Window_Documents(window_).ExportText(*document);
  const Preferences& prefs = Prefs();
  std::string utf8 =
      text ? platform::EngineToUtf8(*text, platform::TextModeFor(prefs.code_conversion),
                                    static_cast<unsigned char>(prefs.nbsp))
           : std::string();
  QString shown = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));  // the export's line ends
  view_->setPlainText(shown);
}

void FrameWindow::LayOut(Document& document) {
  ShowDocument(&document);
}

void FrameWindow::LayOutIfNeeded(Document& document) {
  ShowDocument(&document);
}

void FrameWindow::RedrawView() {
  if (window_) ShowDocument(Window_Documents(window_).Current());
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
}

void FrameWindow::closeEvent(QCloseEvent* event) {
  if (window_) {
    BrowserWindow* window = window_;
    window_ = nullptr;
    Window_SetFrame(window, nullptr);
    Window_Destroy(window);
  }
  event->accept();
}

}  // namespace kv::shell
