// The Find dialog; see find_dialog.h.
#include "shell/find_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/preferences.h"
#include "shell/document_view.h"
#include "shell/engine_text.h"

namespace kv::shell {

FindDialog::FindDialog(DocumentView& view, const std::string& text, bool match_case)
    : QDialog(&view), view_(view) {
  const bool japanese = Prefs().use_japanese_dlgmsg;
  setWindowTitle(japanese ? QStringLiteral("文字列の検索") : QStringLiteral("Find"));
  auto* column = new QVBoxLayout(this);
  text_ = new QLineEdit(EngineText_ToQString(text), this);
  match_case_ = new QCheckBox(
      japanese ? QStringLiteral("大文字と小文字を区別する") : QStringLiteral("Match &case"), this);
  match_case_->setChecked(match_case);
  from_start_ = new QCheckBox(
      japanese ? QStringLiteral("先頭から検索する") : QStringLiteral("Search from &start"), this);
  // Search from start is checked every time the dialog opens, whatever the last search used; only
  // the text and case are carried over.
  from_start_->setChecked(true);
  backwards_ = new QCheckBox(
      japanese ? QStringLiteral("上へ検索する") : QStringLiteral("Search &backwards"), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  column->addWidget(text_);
  column->addWidget(match_case_);
  column->addWidget(from_start_);
  column->addWidget(backwards_);
  column->addWidget(buttons);
  // OK starts out disabled when the stored text is empty, and the textChanged connection keeps it
  // in step while the user types.
  ok_->setEnabled(!text_->text().isEmpty());
  connect(text_, &QLineEdit::textChanged, this,
          [this](const QString& now) { ok_->setEnabled(!now.isEmpty()); });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { FindNow(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void FindDialog::FindNow() {
  // Empty text is refused here too, so accepting never starts a search for nothing.
  if (text_->text().isEmpty()) return;
  // The dialog is accepted and hidden before the search, so a not-found message from the view
  // comes after the dialog has closed.
  accept();
  view_.Find(EngineText_FromQString(text_->text()), match_case_->isChecked(),
             backwards_->isChecked() ? FindDirection::kBackward : FindDirection::kForward,
             from_start_->isChecked());
}

}  // namespace kv::shell
