// The Errors dialog: the modeless log of one document window's errors. It never
// blocks: the thread that reported goes on, and further errors are appended while
// the dialog is open. Closing it discards the log, so the next error starts a fresh
// one. The engine keeps the text (core/error_log.h); this is its view.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string_view>

#include "core/error_log.h"

class QPlainTextEdit;

namespace kv {
struct BrowserWindow;
}

namespace kv::shell {

class ErrorsDialog final : public QDialog {
 public:
  ErrorsDialog(QWidget* owner, BrowserWindow* window, bool japanese);

  void setLogText(std::string_view text);
  QString logText() const;
  BrowserWindow* window() const { return window_; }

  // Close, Escape and the title bar's close button all come here.
  void reject() override;

 private:
  BrowserWindow* window_;
  QPlainTextEdit* edit_;
};

// Installs the factory of Errors dialogs into the error reporting. `owner_of` gives
// the frame of a document window (null: the dialog has no owner).
void ErrorsDialog_Install(std::function<QWidget*(BrowserWindow*)> owner_of);

// The dialog behind an engine view (tests).
ErrorsDialog* ErrorsDialog_Of(BrowserWindow* window);

}  // namespace kv::shell
