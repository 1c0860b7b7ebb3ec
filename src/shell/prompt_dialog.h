// The prompt dialog: a line of text asked for, with OK and Cancel. The Open URL
// command uses it ("Enter URL:"), starting with the last text taken from a URL
// field or from the prompt. It is window-modal: it blocks only its frame, and the
// loads of other windows go on. OK is enabled only while the field holds text;
// trailing spaces are removed from the answer.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::shell {

class PromptDialog final : public QDialog {
 public:
  // `max_length` counts characters; `on_ok` receives the answer.
  PromptDialog(QWidget* owner, const QString& title, const QString& prompt, const QString& initial,
               int max_length, std::function<void(QString)> on_ok);

  QLineEdit* field() const { return field_; }
  QPushButton* okButton() const { return ok_; }

 private:
  QLineEdit* field_;
  QPushButton* ok_;
};

// Opens the Open URL prompt of a frame; OK hands the text to `load`.
PromptDialog* PromptDialog_OpenUrl(QWidget* owner, std::function<void(QString)> load);

}  // namespace kv::shell
