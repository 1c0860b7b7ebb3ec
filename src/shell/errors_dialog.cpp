// The Errors dialog; see errors_dialog.h.
#include "shell/errors_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <map>

#include "core/messages.h"
#include "shell/engine_text.h"

namespace kv::shell {

namespace {

std::map<BrowserWindow*, QPointer<ErrorsDialog>>& Open() {
  static std::map<BrowserWindow*, QPointer<ErrorsDialog>> open;
  return open;
}

// The engine's handle on a dialog. The dialog may be gone first (its owner frame
// was destroyed); the handle then does nothing.
class DialogView final : public ErrorLogView {
 public:
  DialogView(BrowserWindow* window, ErrorsDialog* dialog) : window_(window), dialog_(dialog) {
    Open()[window_] = dialog;
  }
  ~DialogView() override {
    Open().erase(window_);
    if (dialog_) dialog_->deleteLater();
  }
  void ShowText(std::string_view text) override {
    if (dialog_) dialog_->setLogText(text);
  }
  void BringToFront() override {
    if (!dialog_) return;
    // While a modal dialog disables the log, that dialog is the one to look at.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != dialog_) {
      modal->raise();
      modal->activateWindow();
      return;
    }
    dialog_->show();
    dialog_->raise();
  }

 private:
  BrowserWindow* window_;
  QPointer<ErrorsDialog> dialog_;
};

}  // namespace

ErrorsDialog::ErrorsDialog(QWidget* owner, BrowserWindow* window, bool japanese)
    : QDialog(owner), window_(window) {
  setModal(false);
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(ProgramText_ToQString(Messages_ErrorsTitle(japanese)));
  auto* layout = new QVBoxLayout(this);
  edit_ = new QPlainTextEdit(this);
  edit_->setReadOnly(true);
  edit_->setObjectName(QStringLiteral("errorsLog"));
  if (!japanese) {
    // English messages may quote Japanese text (a URL, a title): use a font that
    // has it.
    edit_->setFont(QFont(QStringLiteral("IPAMincho"), 9));
  }
  layout->addWidget(edit_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)
      ->setText(japanese ? QString::fromUtf8("閉じる") : QStringLiteral("Close"));
  connect(buttons, &QDialogButtonBox::rejected, this, &ErrorsDialog::reject);
  layout->addWidget(buttons);
  resize(420, 200);
  if (owner != nullptr) {
    // Offset from the owner by a border and a caption button, so that the log never
    // hides the frame's own title.
    int step = style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
               style()->pixelMetric(QStyle::PM_TitleBarHeight);
    move(owner->geometry().topLeft() + QPoint(step, step));
  }
}

void ErrorsDialog::setLogText(std::string_view text) {
  QString shown = EngineText_ToQString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
  edit_->setPlainText(shown);
  edit_->moveCursor(QTextCursor::End);
}

QString ErrorsDialog::logText() const {
  return edit_->toPlainText();
}

void ErrorsDialog::reject() {
  hide();
  // Discards the log and, through its view, this dialog (later, not inside this call).
  ErrorLog_Close(window_);
}

void ErrorsDialog_Install(std::function<QWidget*(BrowserWindow*)> owner_of) {
  ErrorLog_SetViewFactory(
      [owner_of = std::move(owner_of)](BrowserWindow* window,
                                       bool japanese) -> std::unique_ptr<ErrorLogView> {
        QWidget* owner = owner_of ? owner_of(window) : nullptr;
        auto* dialog = new ErrorsDialog(owner, window, japanese);
        dialog->show();
        return std::make_unique<DialogView>(window, dialog);
      });
}

ErrorsDialog* ErrorsDialog_Of(BrowserWindow* window) {
  auto it = Open().find(window);
  return it == Open().end() ? nullptr : it->second.data();
}

}  // namespace kv::shell
