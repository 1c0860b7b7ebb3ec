// The document dialogs; see document_dialogs.h.
#include "shell/document_dialogs.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/file_url.h"
#include "core/preferences.h"
#include "core/preferences_paths.h"
#include "platform/files.h"
#include "shell/engine_text.h"
#include "shell/ui_text.h"
#include "ui/login_prompt.h"

namespace kv::shell {

namespace {

// What the file dialogs remember between uses.
struct Remembered {
  QString directory;
  QString filter;
};

// This is initialised on first use to the program directory with no filter, so the first dialog
// shows its default filter.
Remembered& OpenLocalMemory() {
  static Remembered memory{QString::fromStdString(Preferences_ProgramDirectory()), {}};
  return memory;
}

Remembered& SaveMemory() {
  // The Save dialog starts in the temporary directory from the preferences as read at first use.
  static Remembered memory{QString::fromStdString(Preferences_TempDirectory(Prefs())), {}};
  return memory;
}

}  // namespace

std::string OpenLocal_UrlOf(const QString& path) {
  // encodeName gives the file name's bytes in the local 8-bit encoding, which FileUrl_FromPath
  // turns into a URL.
  const QByteArray bytes = QFile::encodeName(path);
  return FileUrl_FromPath(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

QFileDialog* OpenLocal_Open(QWidget* owner, std::function<void(std::string url)> load) {
  Remembered& memory = OpenLocalMemory();
  auto* dialog =
      new QFileDialog(owner, UiText_Dialog("Open Local", "ファイルを開く"), memory.directory);
  // The dialog deletes itself when closed and blocks only its owner's window. open() returns at
  // once, and the result arrives through fileSelected.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setOption(QFileDialog::ReadOnly);
  const QString html = UiText_Dialog("HTML files (*.htm)", "HTML ﾌｧｲﾙ (*.htm)");
  const QString all = UiText_Dialog("All Files (*.*)", "すべてのﾌｧｲﾙ (*.*)");
  dialog->setNameFilters({html, all});
  if (!memory.filter.isEmpty()) dialog->selectNameFilter(memory.filter);
  UiText_UseFont(*dialog, UiText_JapaneseDialogs());
  // With the dialog as the connection's context, the connection dies with it. A cancel never emits
  // fileSelected, so the remembered directory and filter change only when a file is chosen.
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                   [dialog, load = std::move(load)](const QString& path) {
                     Remembered& remembered = OpenLocalMemory();
                     remembered.directory = QFileInfo(path).absolutePath();
                     remembered.filter = dialog->selectedNameFilter();
                     // An empty `load` is skipped. The absolute path is converted, so the URL
                     // never holds a relative path.
                     if (load) load(OpenLocal_UrlOf(QFileInfo(path).absoluteFilePath()));
                   });
  dialog->open();
  return dialog;
}

ViewSourceDialog::ViewSourceDialog(QWidget* owner, const std::string& url,
                                   const std::string& source)
    : QDialog(owner), source_(source) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(UiText_Dialog("View Source", "HTML形式で表示"));
  UiText_UseFont(*this, UiText_JapaneseDialogs());
  resize(640, 480);
  auto* layout = new QVBoxLayout(this);
  auto* address = new QFormLayout;
  auto* url_text = new QLabel(EngineText_ToQString(url), this);
  url_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  url_text->setFont(UiText_JapaneseFont());
  address->addRow(QStringLiteral("URL:"), url_text);
  layout->addLayout(address);
  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  // No wrapping keeps each source line on one row of the view.
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setFont(UiText_JapaneseFont());
  text_->setPlainText(EngineText_ToQString(source));
  // setPlainText leaves the cursor at the end; moving it to the start opens the view at the top of
  // the source.
  text_->moveCursor(QTextCursor::Start);
  layout->addWidget(text_, 1);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* save =
      buttons->addButton(UiText_Dialog("Save...", "保存..."), QDialogButtonBox::ActionRole);
  // The RejectRole makes Close emit rejected, which closes the dialog, while Save's ActionRole
  // leaves it open.
  buttons->addButton(UiText_Dialog("Close", "閉じる"), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(save, &QPushButton::clicked, this, [this] {
    Remembered& memory = SaveMemory();
    // getSaveFileName blocks until answered. An empty path means the user cancelled, and the
    // remembered directory is left as it was.
    const QString path = QFileDialog::getSaveFileName(
        this, UiText_Dialog("Save HTML", "ＨＴＭＬ形式で保存"), memory.directory,
        UiText_Dialog("HTML files (*.htm)", "HTML ﾌｧｲﾙ (*.htm)"));
    if (path.isEmpty()) return;
    // The directory is remembered before writing, so it is kept even when the save fails.
    memory.directory = QFileInfo(path).absolutePath();
    saveTo(path);
  });
  text_->setFocus();
}

bool ViewSourceDialog::saveTo(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  // A result of 0 from ReplaceFileAtomically is treated as success. Any other result shows the
  // error, which names the path and mentions a full disk whatever the cause.
  if (platform::ReplaceFileAtomically(std::string(name.constData(), std::size_t(name.size())),
                                      source_) == 0)
    return true;
  QMessageBox::critical(
      this, UiText_Dialog("ERROR", "エラー"),
      UiText_Dialog("The program couldn't save the file %1.  The disk may be full.",
                    "%1 を保存できません. ディスクに十分な空き容量がありません.")
          .arg(path));
  return false;
}

LoginDialog::LoginDialog(QWidget* owner, std::shared_ptr<LoginRequest> request)
    : QDialog(owner), request_(std::move(request)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::WindowModal);
  setWindowTitle(UiText_Dialog("Authentication", "認証"));
  UiText_UseFont(*this, UiText_JapaneseDialogs());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(EngineText_ToQString(request_->message), this));
  auto* form = new QFormLayout;
  // In the password-only form user_ stays null, and done() then leaves the answer's user empty.
  if (!request_->password_only) {
    user_ = new QLineEdit(this);
    // Both fields are capped at kLoginFieldMax characters.
    user_->setMaxLength(static_cast<int>(kLoginFieldMax));
    form->addRow(UiText_Dialog("User &Name",
                               "ユーザ名(\x1e"
                               "N\x1fﾅ)"),
                 user_);
  }
  password_ = new QLineEdit(this);
  password_->setMaxLength(static_cast<int>(kLoginFieldMax));
  password_->setEchoMode(QLineEdit::Password);
  form->addRow(UiText_Dialog("&Password", "パスワード(\x1eP\x1fﾊ)"), password_);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(UiText_Dialog("Cancel", "キャンセル"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

LoginDialog::~LoginDialog() {
  // A dialog that goes without being answered (its frame closed) still answers:
  // with nothing, so the thread does not wait for ever.
  if (!answered_) Login_Answer(request_, {});
}

// answered_ makes Login_Answer run once per dialog, whether from done() or the destructor.
// Accepted gives given = true with the field texts converted to engine bytes; any other result
// sends a default-constructed answer.
void LoginDialog::done(int result) {
  if (!answered_) {
    answered_ = true;
    LoginAnswer answer;
    if (result == QDialog::Accepted) {
      answer.given = true;
      if (user_) answer.user = EngineText_FromQString(user_->text());
      answer.password = EngineText_FromQString(password_->text());
    }
    Login_Answer(request_, std::move(answer));
  }
  // The base done() hides the dialog and, with WA_DeleteOnClose, deletes it. The destructor then
  // finds answered_ set and sends nothing more.
  QDialog::done(result);
}

void LoginDialog_Install(std::function<QWidget*(BrowserWindow*)> frame_of) {
  // frame_of is called for each prompt. If it is empty or returns null, the dialog has no owner.
  // open() shows it window-modally and returns at once.
  Login_SetPrompter([frame_of = std::move(frame_of)](BrowserWindow* window,
                                                     std::shared_ptr<LoginRequest> request) {
    auto* dialog = new LoginDialog(frame_of ? frame_of(window) : nullptr, std::move(request));
    dialog->open();
  });
}

}  // namespace kv::shell
