// The URL bar; see url_bar.h.
#include "shell/url_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include "shell/busy_animation.h"
#include "shell/ui_text.h"
#include "ui/command_table.h"

namespace kv::shell {

namespace {

// The keys the field handles itself even where a command has them too.
bool IsEditingKey(const QKeyEvent& key) {
  // These keys stay with the field even when a command has the same sequence, so Ctrl+C copies the
  // field's selection rather than the document's.
  return key.matches(QKeySequence::Cut) || key.matches(QKeySequence::Copy) ||
         key.matches(QKeySequence::Paste) || key.matches(QKeySequence::SelectAll) ||
         key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo);
}

// A key of one of the browser's commands (Ctrl+B, Ctrl+R, F1, ...).
bool IsCommandKey(const QKeyEvent& key) {
  // Compares the pressed combination with up to two key strings per command, parsed anew on every
  // call; null entries are skipped.
  const QKeySequence pressed(key.keyCombination());
  for (const CommandInfo& info : Command_All())
    for (const char* keys : info.keys)
      if (keys && QKeySequence::fromString(QString::fromLatin1(keys)) == pressed) return true;
  return false;
}

}  // namespace

QString& UrlBar_SharedText() {
  // A single buffer shared by every frame and the Open URL prompt, created on first use.
  static QString text;
  return text;
}

UrlField::UrlField(QWidget* parent) : QLineEdit(parent) {
  // The cap applies to typing and to setText alike, so a longer address is cut to kUrlFieldMax
  // characters.
  setMaxLength(static_cast<int>(kUrlFieldMax));
}

bool UrlField::event(QEvent* event) {
  // A line edit claims many control keys for itself (Ctrl+U, Ctrl+H, ...); the
  // browser's shortcuts must still reach their commands.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Ignoring the override lets Qt treat the key as a shortcut, so the command's action fires
    // instead of the line edit consuming the key.
    if (!IsEditingKey(*key) && IsCommandKey(*key)) {
      event->ignore();
      return false;
    }
  }
  return QLineEdit::event(event);
}

void UrlField::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      const Qt::KeyboardModifiers mods = event->modifiers();
      // Shift is tested first, so Shift+Ctrl+Enter opens a new window.
      const UrlEnter how = (mods & Qt::ShiftModifier)     ? UrlEnter::kNewWindow
                           : (mods & Qt::ControlModifier) ? UrlEnter::kDownload
                                                          : UrlEnter::kLoad;
      // The modified flag and the text are read before on_leave runs, so whatever its callbacks do
      // to the field does not change what Enter takes.
      const bool take = isModified();
      const QString typed = text();
      // While taking_ is set, focusOutEvent does not call on_restore for the focus loss that
      // on_leave causes.
      taking_ = true;
      if (on_leave) on_leave();
      taking_ = false;
      // Enter on the unchanged address only leaves the field; nothing is loaded.
      if (take) {
        // Stored before on_enter, so a prompt opened from that callback already starts with the
        // typed text.
        UrlBar_SharedText() = typed;
        if (on_enter) on_enter(typed, how);
      }
      return;
    }
    case Qt::Key_Escape:
      // The address is put back before the focus moves to the document.
      if (on_restore) on_restore();
      if (on_leave) on_leave();
      return;
    default:
      QLineEdit::keyPressEvent(event);
  }
}

void UrlField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A popup taking the focus, such as the context menu, keeps the typed text.
  if (taking_ || event->reason() == Qt::PopupFocusReason) return;
  QWidget* now = QApplication::focusWidget();
  // A focus move to another widget of the strip also keeps the typed text; only a move outside it
  // restores the address.
  if (now && strip && strip->isAncestorOf(now)) return;
  if (on_restore) on_restore();
}

UrlBar::UrlBar(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 2, 8, 2);
  layout->setSpacing(6);
  back_ = new QToolButton(this);
  back_->setArrowType(Qt::LeftArrow);
  back_->setFixedSize(22, 22);
  // Without focus, clicking these buttons does not take the focus from the field, so the field is
  // not restored.
  back_->setFocusPolicy(Qt::NoFocus);
  forward_ = new QToolButton(this);
  forward_->setArrowType(Qt::RightArrow);
  forward_->setFixedSize(22, 22);
  forward_->setFocusPolicy(Qt::NoFocus);
  label_ = new QLabel(QStringLiteral("URL:"), this);
  field_ = new UrlField(this);
  animation_ = new BusyAnimation(this);
  layout->addWidget(back_);
  layout->addWidget(forward_);
  layout->addSpacing(8);
  layout->addWidget(label_);
  layout->addWidget(field_, 1);
  layout->addSpacing(8);
  layout->addWidget(animation_);
  // Makes the bar itself the strip that focusOutEvent checks, so its own children count as inside.
  field_->strip = this;
}

void UrlBar::showAddress(const QString& url) {
  // Only focused, edited text is saved; setText below would otherwise lose it.
  if (field_->hasFocus() && field_->isModified()) UrlBar_SharedText() = field_->text();
  field_->setText(url);
  // Clearing the flag makes Enter on the shown address a no-op until the user types. Selecting all
  // lets typing replace the address.
  field_->setModified(false);
  field_->selectAll();
}

}  // namespace kv::shell
