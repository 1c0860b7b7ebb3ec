// A whole first run of the browser's start-up in an empty settings directory, with
// the real Qt side: the files it creates, the page it opens and what it writes back.
#include "shell/startup_shell.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "access/browser_window.h"
#include "core/async.h"
#include "core/preferences.h"
#include "engine_setup.h"
#include "ipc/registry.h"
#include "platform/qt/qt_event_loop.h"
#include "protocols/scripted_server.h"
#include "shell/frames.h"
#include "support/temp_dir.h"

namespace kv::shell {
namespace {

TEST(StartupShellTest, AFirstRunCreatesItsFilesOpensTheBuiltInPageAndWritesBack) {
  const std::string data = std::string(KV_SOURCE_DIR) + "/data/";
  test::TempDir home;
  test::ScopedEnv env_home("KESTRAVON_HOME", home.path());
  test::ScopedEnv env_data("KESTRAVON_DATA_DIR", data);
  // A Japanese locale: the first run keeps the seed's language as shipped.
  test::ScopedEnv env_all("LC_ALL", "");
  test::ScopedEnv env_messages("LC_MESSAGES", "");
  test::ScopedEnv env_lang("LANG", "ja_JP.UTF-8");
  platform::QtEventLoop loop;
  platform::setEventLoop(&loop);

  QtStartupShell shell;
  // The user closes the frame as soon as the program runs, and says yes when the
  // load still running makes the frame ask.
  Shell_SetExitQuestion([] { return true; });
  QTimer::singleShot(0, [&shell] {
    ASSERT_NE(shell.frame(), nullptr);
    EXPECT_TRUE(shell.frame()->isVisible());
    shell.frame()->close();
  });
  std::vector<std::string> arguments = {"-nosplash"};
  EXPECT_EQ(Startup_Main(arguments, shell), 0);
  platform::setEventLoop(nullptr);
  Shell_SetExitQuestion(nullptr);

  EXPECT_EQ(shell.firstUrl(), "file://" + data + "initial.htm");
  EXPECT_EQ(test::ReadFile(home.path() + "/globhist.htm"), "<!-- Empty file -->\n");
  EXPECT_EQ(test::ReadFile(home.path() + "/hotlist.htm"), "<!-- Empty file -->\n");
  std::string shipped = test::ReadFile(data + "kestravo.ini");
  std::string written = test::ReadFile(home.path() + "/kestravo.ini");
  // Every line of the seed is still there, in order; the frame's placement was added.
  std::size_t from = 0;
  std::size_t start = 0;
  while (start < shipped.size()) {
    std::size_t end = shipped.find('\n', start) + 1;
    std::string line = shipped.substr(start, end - start);
    std::size_t at = written.find(line, from);
    ASSERT_NE(at, std::string::npos) << "lost: " << line;
    from = at + line.size();
    start = end;
  }
  EXPECT_NE(written.find("x_pos="), std::string::npos);
  EXPECT_NE(written.find("[Document Windows]\nwidth=500\nheight=400\nx="), std::string::npos)
      << written;
  Prefs() = Preferences{};
}

// Runs the whole program on `url` until its first window has loaded it, then closes
// the frame as the user would; the frame's title and text then.
struct ShownPage {
  QString title;
  QString text;
};
ShownPage ShowFirstPage(const std::string& url) {
  platform::QtEventLoop loop;
  platform::setEventLoop(&loop);
  QtStartupShell shell;
  ShownPage shown;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    FrameWindow* frame = shell.frame();
    if (!frame || !frame->window() || Async_AnyThreads()) return;
    shown.title = frame->windowTitle();
    shown.text = frame->documentText();
    frame->close();
  });
  poll.start(5);
  std::vector<std::string> arguments = {"-nosplash", url};
  EXPECT_EQ(Startup_Main(arguments, shell), 0);
  platform::setEventLoop(nullptr);
  return shown;
}

TEST(StartupShellTest, TheFirstWindowLoadsItsPageAndShowsIt) {
  Browser_InstallEngine();
  const std::string data = std::string(KV_SOURCE_DIR) + "/data/";
  test::TempDir home;
  test::ScopedEnv env_home("KESTRAVON_HOME", home.path());
  test::ScopedEnv env_data("KESTRAVON_DATA_DIR", data);
  test::ScopedEnv env_runtime("XDG_RUNTIME_DIR", home.path());
  test::WriteFile(home.path() + "/page.htm",
                  "<title>Shell page</title><h1>Hello from the shell</h1>");
  ShownPage shown = ShowFirstPage(home.path() + "/page.htm");
  EXPECT_EQ(shown.title, QStringLiteral("Shell page"));
  EXPECT_TRUE(shown.text.contains(QStringLiteral("Hello from the shell")))
      << shown.text.toStdString();
  EXPECT_EQ(Window_Count(), 0);
  Prefs() = Preferences{};
}

TEST(StartupShellTest, TheFirstWindowLoadsAPageOverHttpThroughItsOwnProxyServer) {
  Browser_InstallEngine();
  const std::string data = std::string(KV_SOURCE_DIR) + "/data/";
  test::TempDir home;
  test::ScopedEnv env_home("KESTRAVON_HOME", home.path());
  test::ScopedEnv env_data("KESTRAVON_DATA_DIR", data);
  test::ScopedEnv env_runtime("KESTRAVON_RUNTIME_DIR", home.path() + "/run");
  test::ScopedEnv env_proxy("KESTRAVON_PROXY", KV_PROXY_PROGRAM);
  test::ScriptedServer server(
      {"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n"
       "<title>Remote page</title><h1>Hello over HTTP</h1>"});
  ShownPage shown = ShowFirstPage(server.Base() + "/remote.html");
  EXPECT_EQ(shown.title, QStringLiteral("Remote page"));
  EXPECT_TRUE(shown.text.contains(QStringLiteral("Hello over HTTP"))) << shown.text.toStdString();
  std::vector<std::string> heard = server.Requests(1);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].starts_with("GET /remote.html HTTP/1.0\r\n")) << heard[0];
  EXPECT_TRUE(Ipc_ListServices().empty()) << "the proxy server it started has stopped";
  Prefs() = Preferences{};
}

}  // namespace
}  // namespace kv::shell
