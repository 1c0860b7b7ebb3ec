// The prompt dialog; see prompt_dialog.h.
#include "shell/prompt_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/ui_text.h"
#include "shell/url_bar.h"
#include "ui/url_input.h"

namespace kv::shell {

PromptDialog::PromptDialog(QWidget* owner, const QString& title, const QString& prompt,
                           const QString& initial, int max_length,
                           std::function<void(QString)> on_ok)
    : QDialog(owner) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::WindowModal);
  // An empty title falls back to the program's name.
  setWindowTitle(title.isEmpty() ? QStringLiteral("KESTRAVON") : title);
  UiText_UseFont(*this, UiText_JapaneseDialogs());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(prompt, this));
  field_ = new QLineEdit(this);
  field_->setMaxLength(max_length);
  // The initial text is cut to `max_length` characters and then selected, so typing replaces it
  // whole.
  field_->setText(initial.left(max_length));
  field_->selectAll();
  // A URL may hold Japanese characters whatever language the dialog speaks.
  field_->setFont(UiText_JapaneseFont());
  layout->addWidget(field_);
  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(UiText_Dialog("Cancel", "キャンセル"), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  // OK starts disabled when the initial text is empty, and the lambda below keeps it in step with
  // every edit.
  ok_->setEnabled(!field_->text().isEmpty());
  connect(field_, &QLineEdit::textChanged, this,
          [this](const QString& text) { ok_->setEnabled(!text.isEmpty()); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::accepted, this, [this, on_ok = std::move(on_ok)] {
    // An empty field gives no answer and leaves the dialog open.
    if (field_->text().isEmpty()) return;
    QString answer = field_->text();
    // Only trailing spaces go: "abc  " becomes "abc", while leading spaces stay. A field of
    // nothing but spaces yields an empty answer.
    while (answer.endsWith(QLatin1Char(' ')))
      answer.chop(1);
    // The dialog closes before `on_ok` runs. With WA_DeleteOnClose the deletion is deferred, so
    // the captured callback is still alive while it is called.
    accept();
    if (on_ok) on_ok(answer);
  });
}

PromptDialog* PromptDialog_OpenUrl(QWidget* owner, std::function<void(QString)> load) {
  auto* dialog =
      new PromptDialog(owner, UiText_Dialog("Open URL", "ＵＲＬを開く"),
                       UiText_Dialog("Enter URL:", "ＵＲＬを入力"), UrlBar_SharedText(),
                       static_cast<int>(kUrlFieldMax) - 1, [load = std::move(load)](QString text) {
                         // The answer is written back to the shared URL text before the load, so
                         // the next prompt or URL field starts from it.
                         UrlBar_SharedText() = text;
                         if (load) load(text);
                       });
  // open() shows the dialog window-modal without blocking, so this returns at once. The returned
  // pointer is good only until the dialog closes.
  dialog->open();
  return dialog;
}

}  // namespace kv::shell
