// The frame of one browser window: menu bar, toolbar strip, document view and
// status bar around the document. It is the WindowFrame of its window record: the
// engine sets its caption, draws its status bar and asks it to show documents.
//
// The document view draws the laid-out document; the status bar is a text label
// and a gauge.
#pragma once

#include <QMainWindow>

#include "access/window_frame.h"

class QLabel;
class QProgressBar;

namespace kv {
struct BrowserWindow;
}

namespace kv::shell {

class DocumentView;

class FrameWindow final : public QMainWindow, public WindowFrame {
 public:
  // Shows `window` (may be null: an empty frame), and connects itself to it.
  explicit FrameWindow(BrowserWindow* window = nullptr);
  ~FrameWindow() override;

  BrowserWindow* window() const { return window_; }
  DocumentView* view() const { return view_; }
  // The text of the document shown, as its plain-text export gives it (for tests).
  QString documentText() const;
  QString statusText() const;
  int gaugePercent() const;

  // WindowFrame.
  void SetTitle(std::string_view title) override;
  void LayOut(Document& document) override;
  void LayOutIfNeeded(Document& document) override;
  void RedrawView() override;
  void ScrollToElement(Document& document, int element) override;
  void ShowFormControls(Document& document) override;
  void DrawStatusText() override;
  void DrawGauge(int percent) override;
  void WindowDestroyed() override;

 protected:
  // Closing a frame ends its window: its loads stop and its record goes.
  void closeEvent(QCloseEvent* event) override;

 private:
  BrowserWindow* window_;
  DocumentView* view_;
  QLabel* status_text_;
  QProgressBar* gauge_;
};

// The caption of a frame that has no document yet.
QString FrameWindow_EmptyTitle();

}  // namespace kv::shell
