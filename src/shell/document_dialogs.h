// The dialogs around a document: Open Local (a file of this computer loaded
// into the frame's window), View Source (the document's HTML as received, with
// its address, and Save...), and the Login dialog of a server that asks for a
// user name and password. Open Local and Save remember the directory and filter
// chosen last; the login dialog answers its request once, when it closes.
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <functional>
#include <memory>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv {
struct BrowserWindow;
struct LoginRequest;
}  // namespace kv

namespace kv::shell {

// The "file:" URL of a chosen file: the one local-path conversion of the engine,
// the name's case kept and '#', '%', '?' and spaces escaped.
std::string OpenLocal_UrlOf(const QString& path);

// Opens the Open Local dialog (window-modal); a chosen file is handed to `load`
// as its URL.
QFileDialog* OpenLocal_Open(QWidget* owner, std::function<void(std::string url)> load);

class ViewSourceDialog final : public QDialog {
 public:
  // `url` and `source` are engine bytes.
  ViewSourceDialog(QWidget* owner, const std::string& url, const std::string& source);

  QPlainTextEdit* text() const { return text_; }
  // Writes the whole source to a file (safely); false after a message.
  bool saveTo(const QString& path);

 private:
  std::string source_;
  QPlainTextEdit* text_;
};

class LoginDialog final : public QDialog {
 public:
  LoginDialog(QWidget* owner, std::shared_ptr<LoginRequest> request);
  ~LoginDialog() override;

  QLineEdit* userField() const { return user_; }  // null in the password-only form
  QLineEdit* passwordField() const { return password_; }

 protected:
  void done(int result) override;

 private:
  std::shared_ptr<LoginRequest> request_;
  QLineEdit* user_ = nullptr;
  QLineEdit* password_;
  bool answered_ = false;
};

// Installs the login dialog as the engine's prompter: a dialog over the window's
// frame (`frame_of` finds it; none: the dialog has no owner).
void LoginDialog_Install(std::function<QWidget*(BrowserWindow*)> frame_of);

}  // namespace kv::shell
