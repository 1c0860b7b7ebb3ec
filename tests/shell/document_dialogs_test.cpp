// The document dialogs driven as a user would: the Open URL prompt, Open Local
// with names whose case and '#' must survive, View Source and its Save, and the
// login dialog answering its request.
#include "shell/document_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "access/browser_window.h"
#include "core/async.h"
#include "core/preferences.h"
#include "shell/frame_controls.h"
#include "shell/frame_window.h"
#include "shell/prompt_dialog.h"
#include "shell/url_bar.h"
#include "shell_engine.h"
#include "ui/login_prompt.h"

namespace kv::shell {
namespace {

// Each test gets a new browser window with its frame shown, so the commands and dialogs work on a
// visible frame.
class DocumentDialogsTest : public test::ShellEngineTest {
 protected:
  DocumentDialogsTest() {
    window = Window_Create();
    frame = std::make_unique<FrameWindow>(window);
    frame->show();
  }
  // The frame is destroyed here, before the base fixture's own teardown runs.
  ~DocumentDialogsTest() override { frame.reset(); }

  BrowserWindow* window = nullptr;
  std::unique_ptr<FrameWindow> frame;
};

TEST_F(DocumentDialogsTest, OpenUrlPromptLoadsItsText) {
  const std::string a = Page("a.htm", "<p>a");
  // The Open URL prompt opens with the URL bar's shared text already filled in.
  UrlBar_SharedText() = QStringLiteral("last text");
  ASSERT_EQ(frame->controls()->run(int(CommandId::kOpenUrl)), CommandOutcome::kDone);
  PromptDialog* prompt = frame->controls()->promptDialog();
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->windowTitle(), "Open URL");
  EXPECT_EQ(prompt->field()->text(), "last text");
  prompt->field()->clear();
  // An empty field leaves OK disabled.
  EXPECT_FALSE(prompt->okButton()->isEnabled()) << "nothing to open";
  // The text is typed with two trailing spaces, but the window ends up showing exactly a, without
  // them.
  QTest::keyClicks(prompt->field(), QString::fromStdString(a + "  "));
  EXPECT_TRUE(prompt->okButton()->isEnabled());
  prompt->okButton()->click();
  ASSERT_TRUE(RunUntil([&] { return Shown(window) == a && Idle(window); }));
  // Opening the URL also puts it into the URL bar's shared text.
  EXPECT_EQ(UrlBar_SharedText().toStdString(), a);
}

TEST_F(DocumentDialogsTest, OpenLocalKeepsTheNameAsItIs) {
  std::filesystem::create_directories(Path("Docs"));
  test::WriteFile(Path("Docs/Index.HTM"), "<p>index");
  test::WriteFile(Path("C# notes.htm"), "<p>notes");
  const struct {
    const char* file;
    const char* url_tail;
  } rows[] = {
      {"Docs/Index.HTM", "/Docs/Index.HTM"},
      {"C# notes.htm", "/C%23%20notes.htm"},
  };
  // Each row runs Open Local again, so every file goes through a new dialog.
  for (const auto& row : rows) {
    ASSERT_EQ(frame->controls()->run(int(CommandId::kOpenLocal)), CommandOutcome::kDone);
    QFileDialog* dialog = frame->controls()->openLocalDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Open Local");
    // Qt's own dialog is used instead of a native one, so the signal below stands in for the
    // user's choice.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    const QString chosen = QString::fromStdString(Path(row.file));
    // Emitting fileSelected acts as if the user had chosen the file.
    emit dialog->fileSelected(chosen);
    dialog->close();
    // The URL keeps the name's case and escapes the rest; for example "C# notes.htm" becomes
    // "/C%23%20notes.htm", so the '#' is not read as a fragment.
    const std::string expected = "file://" + dir.path() + row.url_tail;
    EXPECT_TRUE(RunUntil([&] { return Shown(window) == expected && Idle(window); }))
        << row.file << " showed " << Shown(window);
    EXPECT_NE(Window_Documents(window).Current(), nullptr);
  }
}

TEST_F(DocumentDialogsTest, ViewSourceShowsAndSavesTheWholeSource) {
  const std::string html = "<title>T</title><p>some <b>source</b> &amp; more";
  Visit(window, Page("s.htm", html));
  // View Source can only be used once a document is shown, so the page is visited first.
  ASSERT_TRUE(frame->controls()->action(CommandId::kViewSource)->isEnabled());
  ASSERT_EQ(frame->controls()->run(int(CommandId::kViewSource)), CommandOutcome::kDone);
  ViewSourceDialog* dialog = frame->controls()->viewSourceDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->text()->toPlainText().toStdString(), html);
  // Saving writes the same source text that the dialog shows.
  EXPECT_TRUE(dialog->saveTo(QString::fromStdString(Path("saved.htm"))));
  EXPECT_EQ(test::ReadFile(Path("saved.htm")), html);
  dialog->close();
}

TEST_F(DocumentDialogsTest, TheLoginDialogAnswersItsRequestOnce) {
  const struct {
    const char* name;
    bool ok;
    bool password_only;
    // The expected answer has the form "given user/password", or "empty /" when nothing is handed
    // on.
    const char* answer;
  } rows[] = {
      {"OK", true, false, "given ann/secret"},
      {"Cancel", false, false, "empty /"},
      {"password only", true, true, "given /secret"},
  };
  for (const auto& row : rows) {
    auto request = std::make_shared<LoginRequest>();
    request->message = "Login failed as User:anonymous.";
    request->password_only = row.password_only;
    auto* dialog = new LoginDialog(frame.get(), request);
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Authentication");
    // A password-only request shows no user field.
    EXPECT_EQ(dialog->userField() == nullptr, row.password_only) << row.name;
    EXPECT_EQ(dialog->passwordField()->echoMode(), QLineEdit::Password);
    if (dialog->userField()) QTest::keyClicks(dialog->userField(), "ann");
    QTest::keyClicks(dialog->passwordField(), "secret");
    if (row.ok) {
      dialog->accept();
    } else {
      dialog->reject();
    }
    RunUntil([&] { return !dialog->isVisible(); });
    // Accept and reject both answer the request. Cancel answers with an empty user and password,
    // even though text was typed.
    ASSERT_TRUE(request->answer) << row.name;
    const LoginAnswer& answer = *request->answer;
    EXPECT_EQ((answer.given ? "given " : "empty ") + answer.user + "/" + answer.password,
              row.answer)
        << row.name;
  }
}

TEST_F(DocumentDialogsTest, ALoginDialogClosedWithItsFrameAnswersNothing) {
  auto request = std::make_shared<LoginRequest>();
  {
    // The dialog's parent is the frame, and no reference to it outlives this block.
    auto* dialog = new LoginDialog(frame.get(), request);
    dialog->show();
    QTest::keyClicks(dialog->passwordField(), "secret");
  }
  frame.reset();  // the dialog goes with its frame
  // Even when the dialog closes with its frame, the request is answered: not given, and with an
  // empty password.
  ASSERT_TRUE(request->answer);
  EXPECT_FALSE(request->answer->given);
  EXPECT_EQ(request->answer->password, "") << "what was typed is not handed on";
}

}  // namespace
}  // namespace kv::shell
