// A whole first run of the browser's start-up in an empty settings directory, with
// the real Qt side: the files it creates, the page it opens and what it writes back.
#include "shell/startup_shell.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "core/preferences.h"
#include "platform/qt/qt_event_loop.h"
#include "support/temp_dir.h"

namespace kv::shell {
namespace {

TEST(StartupShellTest, AFirstRunCreatesItsFilesOpensTheBuiltInPageAndWritesBack) {
  const std::string data = std::string(KV_SOURCE_DIR) + "/data/";
  test::TempDir home;
  test::ScopedEnv env_home("KESTRAVON_HOME", home.path());
  test::ScopedEnv env_data("KESTRAVON_DATA_DIR", data);
  platform::QtEventLoop loop;
  platform::setEventLoop(&loop);

  QtStartupShell shell;
  // The user closes the frame as soon as the program runs.
  QTimer::singleShot(0, [&shell] {
    ASSERT_NE(shell.frame(), nullptr);
    EXPECT_TRUE(shell.frame()->isVisible());
    shell.frame()->close();
  });
  std::vector<std::string> arguments = {"-nosplash"};
  EXPECT_EQ(Startup_Main(arguments, shell), 0);
  platform::setEventLoop(nullptr);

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

}  // namespace
}  // namespace kv::shell
