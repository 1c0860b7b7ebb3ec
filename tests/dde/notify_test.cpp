// Notifications: progress per window and per transaction, a program that cancels
// by its answer, programs that are slow or gone, the order a program hears things
// in, the name a second browser serves, and what still goes out at the end.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "access/browser_window.h"
#include "access/window_load.h"
#include "core/preferences.h"
#include "dde/args.h"
#include "dde/automation.h"
#include "dde/automation_fixture.h"
#include "dde/notifier.h"
#include "ipc/runtime_dir.h"

namespace kv {
namespace {

using test::ProgramPeer;

// A program whose service takes connections and never reads them.
class StuckProgram {
 public:
  explicit StuckProgram(std::string_view name) {
    auto path = Ipc_ServicePath(name);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path->c_str(), path->size() + 1);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(fd_, 64), 0);
    path_ = *path;
  }
  ~StuckProgram() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }

 private:
  int fd_ = -1;
  std::string path_;
};

class NotifyTest : public test::AutomationTest {
 protected:
  NotifyTest() { Prefs().use_japanese_menu = false; }

  // Serves the browser until `peer` has heard `line`.
  void AwaitLine(ProgramPeer& peer, const std::string& line) {
    test::PumpUntil(loop, [&] {
      auto heard = peer.Heard();
      return std::find(heard.begin(), heard.end(), line) != heard.end();
    });
    Settle();
  }

  static std::string Open(std::string_view url, int window, std::string_view progress,
                          std::string_view result) {
    return Dde_Quote(url) + ",\"\"," + std::to_string(window) + ",0,\"\",\"\"," +
           Dde_Quote(progress) + "," + Dde_Quote(result);
  }
};

// What a program heard without the progress reports themselves.
std::vector<std::string> WithoutReports(const std::vector<std::string>& heard) {
  std::vector<std::string> out;
  for (const std::string& line : heard) {
    if (!line.starts_with("WWW_MakingProgress")) out.push_back(line);
  }
  return out;
}

TEST_F(NotifyTest, EachRequestHearsItsOwnProgressWhateverElseIsLoading) {
  NewWindow();
  NewWindow();
  pages["fake://h/slow"].hold = true;
  ProgramPeer app("APP");
  EXPECT_EQ(Number("WWW_OpenURL", Open("fake://h/slow", 1, "APP", "APP")), 1);
  EXPECT_EQ(Number("WWW_OpenURL", Open("fake://h/quick", 2, "APP", "APP")), 2);
  // The second request began and ended while the first still loads.
  AwaitLine(app, "WWW_OpenURLResult 2,2");
  ReleaseHeld();
  AwaitLine(app, "WWW_OpenURLResult 1,1");
  std::vector<std::string> heard = app.Heard();
  EXPECT_EQ(WithoutReports(heard), (std::vector<std::string>{
                                       R"(WWW_BeginProgress 1,"Accessing URL: fake://h/slow")",
                                       "WWW_SetProgressRange 1,100",
                                       R"(WWW_BeginProgress 2,"Accessing URL: fake://h/quick")",
                                       "WWW_SetProgressRange 2,100",
                                       "WWW_EndProgress 2",
                                       "WWW_OpenURLResult 2,2",
                                       "WWW_EndProgress 1",
                                       "WWW_OpenURLResult 1,1",
                                   }));
  // Reports carry their own transaction and never repeat themselves.
  std::string last;
  for (const std::string& line : heard) {
    if (!line.starts_with("WWW_MakingProgress")) continue;
    bool first =
        line.find("slow") != std::string::npos || line.find("Waiting") != std::string::npos;
    bool second = line.find("quick") != std::string::npos;
    if (first) {
      EXPECT_TRUE(line.starts_with("WWW_MakingProgress? 1,")) << line;
    }
    if (second) {
      EXPECT_TRUE(line.starts_with("WWW_MakingProgress? 2,")) << line;
    }
    EXPECT_NE(line, last);
    last = line;
  }
  EXPECT_NE(std::find(heard.begin(), heard.end(), R"(WWW_MakingProgress? 1,"Waiting",0)"),
            heard.end());
}

TEST_F(NotifyTest, ANonZeroAnswerToAProgressReportStopsTheLoad) {
  BrowserWindow* window = NewWindow();
  pages["fake://h/slow"].hold = true;
  ProgramPeer app("APP");
  app.AnswerWith("WWW_MakingProgress", {true, Dde_NumberReply(1)});
  Number("WWW_OpenURL", Open("fake://h/slow", 1, "APP", "APP"));
  AwaitLine(app, "WWW_OpenURLResult 1,1");
  EXPECT_FALSE(window->loading);
  std::vector<std::string> heard = WithoutReports(app.Heard());
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "WWW_EndProgress 1"), 1);
  EXPECT_TRUE(window->status.progress_client.empty());
}

TEST_F(NotifyTest, ASlowOrMissingProgramHoldsUpOnlyItsOwnNotifications) {
  BrowserWindow* window = NewWindow();
  StuckProgram stuck("STUCK");
  ProgramPeer app("APP");
  for (const char* name : {"\"STUCK\"", "\"GONE\"", "\"APP\""})
    ASSERT_EQ(Number("WWW_RegisterURLEcho", name), 1) << name;

  for (const char* url : {"fake://h/1", "fake://h/2", "fake://h/3"}) {
    Window_LoadUrl(window, url);
    Settle();
  }
  // The program that answers heard every echo, in order; the browser goes on.
  AwaitHeard(app, 3);
  EXPECT_EQ(app.Heard(),
            (std::vector<std::string>{R"(WWW_URLEcho "fake://h/1","text/html",1,"")",
                                      R"(WWW_URLEcho "fake://h/2","text/html",1,"")",
                                      R"(WWW_URLEcho "fake://h/3","text/html",1,"")"}));
  EXPECT_EQ(Call("WWW_ListWindows", "").status, IpcStatus::kOk);
  EXPECT_EQ(Notifier_Pending(), 3u) << "the stuck program's, one after another";

  // Each waits its time-out in turn.
  for (std::size_t left : {2u, 1u, 0u}) {
    clock.advance(kNotifyPokeTimeout);
    Settle();
    EXPECT_EQ(Notifier_Pending(), left);
  }
}

TEST_F(NotifyTest, ASecondBrowserServesANameOfItsOwn) {
  NewWindow();
  Dde_Stop();
  ProgramPeer first("ZEPHRA");
  ASSERT_TRUE(Dde_Start());
  EXPECT_EQ(Dde_ServiceName(), "ZEPHRA-" + std::to_string(::getpid()));
  IpcResult list = Call("WWW_ListWindows", "");
  EXPECT_EQ(Dde_ReadNumbers(list.data), (std::vector<std::int32_t>{1, 1}));
  // This one's own name is refused as a program to notify; the other browser is
  // another program.
  EXPECT_EQ(Number("WWW_RegisterURLEcho", Dde_Quote(Dde_ServiceName())), std::nullopt);
  EXPECT_EQ(Number("WWW_RegisterURLEcho", "\"ZEPHRA\""), 1);
}

TEST_F(NotifyTest, WhatIsStillWaitingGoesOutAtTheEnd) {
  BrowserWindow* window = NewWindow();
  ProgramPeer app("APP");
  ASSERT_EQ(Number("WWW_RegisterWindowClose", R"("APP",1)"), 1);
  Dde_SetExiting(true);
  Window_Destroy(window);
  Dde_Stop();
  EXPECT_EQ(app.Heard(), (std::vector<std::string>{"WWW_WindowClose 1,1"}));
  EXPECT_TRUE(Dde_ServiceName().empty());
}

}  // namespace
}  // namespace kv
