// The frame of one browser window: menu bar, toolbar strip (a button bar slot
// and a URL bar slot), document view and status bar (text and gauge). It is the
// WindowFrame of its window record: the engine sets its caption, draws its
// status bar and asks it to show documents.
//
// The menus, the toolbar with its URL bar and buttons, and the status bar are the
// frame's controls (frame_controls.h); the frame carries out the document's own
// commands for them (Find, Save As, Copy, New Window, Close, Exit, ...). Other
// bars may be plugged into the strip's slots. While its
// window is busy the frame shows the busy cursor, and at level 3 it swallows
// clicks (with a beep) everywhere but on the Stop button. Closing the last
// window while work runs asks first; closing writes the frame's placement.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include "access/window_frame.h"
#include "ui/command_run.h"

class QVBoxLayout;

namespace kv {
struct BrowserWindow;
}

namespace kv::shell {

class DocumentView;
class FrameControls;

class FrameWindow final : public QMainWindow, public WindowFrame, public CommandTarget {
 public:
  // Shows `window` (may be null: an empty frame), and connects itself to it.
  explicit FrameWindow(BrowserWindow* window = nullptr);
  ~FrameWindow() override;

  BrowserWindow* window() const { return window_; }
  DocumentView* view() const { return view_; }
  FrameControls* controls() const { return controls_; }
  // The text of the document shown, as its plain-text export gives it (for tests).
  QString documentText() const;
  QString statusText() const;
  int gaugePercent() const;

  // The slots of the toolbar strip; the frame takes ownership. Null empties one.
  void SetButtonBar(QWidget* bar);
  void SetUrlBarStrip(QWidget* strip);
  QWidget* buttonBar() const { return button_bar_; }
  QWidget* urlBarStrip() const { return url_bar_; }
  // The one control that still takes clicks while the window is busy.
  void SetStopButton(QWidget* button) { stop_button_ = button; }
  // Gives the keyboard focus to the first control of the toolbar strip; false
  // when the strip has none.
  bool FocusToolbarStrip();

  // WindowFrame.
  void SetTitle(std::string_view title) override;
  void LayOut(Document& document) override;
  void LayOutIfNeeded(Document& document) override;
  void RedrawView() override;
  void ScrollToElement(Document& document, int element) override;
  void ShowFormControls(Document& document) override;
  void DrawStatusText() override;
  void DrawGauge(int percent) override;
  void ReshowCursor() override;
  void SetBusy(bool busy) override;
  void RefreshCommands() override;
  void RefreshFrame() override;
  bool StopAnimation() override;
  void RestoreAnimation(bool was_running) override;
  void WindowDestroyed() override;

  // CommandTarget: the document's commands.
  bool Carries(CommandId id) const override;
  void Carry(CommandId id) override;

 protected:
  // Closing a frame ends its window: its loads stop and its record goes; the
  // last one ends the program.
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetSlot(QPointer<QWidget>& slot, QWidget* widget, int position);

  BrowserWindow* window_;
  DocumentView* view_;
  QWidget* strip_;
  QVBoxLayout* strip_layout_;
  QPointer<QWidget> button_bar_;
  QPointer<QWidget> url_bar_;
  QPointer<QWidget> stop_button_;
  FrameControls* controls_ = nullptr;
};

// The caption of a frame that has no document yet.
QString FrameWindow_EmptyTitle();

}  // namespace kv::shell
