// The Find dialog of a document view: the text, whether the case must match,
// whether the search starts at the top, and the direction. OK (enabled while
// there is text) finds in the view; when nothing is found the view says so and
// its selection stays as it was.
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kv::shell {

class DocumentView;

class FindDialog final : public QDialog {
 public:
  FindDialog(DocumentView& view, const std::string& text, bool match_case);

  QLineEdit* textField() const { return text_; }
  QCheckBox* matchCase() const { return match_case_; }
  QCheckBox* fromStart() const { return from_start_; }
  QCheckBox* backwards() const { return backwards_; }
  QPushButton* okButton() const { return ok_; }

 private:
  void FindNow();

  DocumentView& view_;
  QLineEdit* text_;
  QCheckBox* match_case_;
  QCheckBox* from_start_;
  QCheckBox* backwards_;
  QPushButton* ok_;
};

}  // namespace kv::shell
