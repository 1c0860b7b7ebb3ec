// Registrations of other programs: URL echoes, window closes, URL schemes and
// viewers of MIME types, the names a program may register under, and the scheme
// handler's load.
#include <gtest/gtest.h>

#include "access/browser_window.h"
#include "access/file_type.h"
#include "access/window_load.h"
#include "core/preferences.h"
#include "dde/args.h"
#include "dde/automation.h"
#include "dde/automation_fixture.h"
#include "dde/viewer.h"
#include "net/proxy_sockets.h"

namespace kv {
namespace {

using test::ProgramPeer;

// Fixture for the registration tests; it adds only a tear-down to the automation fixture.
class RegistrationTest : public test::AutomationTest {
 protected:
  // Frees the whole file type table after each test, so a type made by WWW_RegisterViewer, or the
  // defaults loaded by FileType_InitDefaults, cannot reach the next test.
  void TearDown() override { FileType_FreeAll(); }
};

TEST_F(RegistrationTest, EchoesGoToEveryRegisteredProgramAtEachLoadEnd) {
  BrowserWindow* window = NewWindow();
  ProgramPeer app("APP");
  ProgramPeer other("OTHER");
  EXPECT_EQ(Number("WWW_RegisterURLEcho", "\"APP\""), 1);
  // Fails because "APP" holds an echo registration already and program names are compared without
  // case.
  EXPECT_EQ(Number("WWW_RegisterURLEcho", "\"app\""), std::nullopt) << "names ignore case";
  EXPECT_EQ(Number("WWW_RegisterURLEcho", "\"OTHER\""), 1);

  Window_LoadUrl(window, "fake://h/a");
  Settle();
  std::string echo = R"(WWW_URLEcho "fake://h/a","text/html",1,"")";
  EXPECT_EQ(AwaitHeard(app, 1), (std::vector<std::string>{echo}));
  EXPECT_EQ(AwaitHeard(other, 1), (std::vector<std::string>{echo}));

  EXPECT_EQ(Call("WWW_UnRegisterURLEcho", "\"App\"").status, IpcStatus::kOk);
  Window_LoadUrl(window, "fake://h/b");
  Settle();
  EXPECT_EQ(AwaitHeard(other, 2).back(), R"(WWW_URLEcho "fake://h/b","text/html",1,"")");
  EXPECT_EQ(app.count(), 1u);
}

TEST_F(RegistrationTest, WindowClosesAreToldPerRegistrationWhichOutlivesTheWindow) {
  BrowserWindow* first = NewWindow();
  NewWindow();
  ProgramPeer app("APP");
  EXPECT_EQ(Number("WWW_RegisterWindowClose", R"("APP",1)"), 1);
  // A registration is a pair of program and window: the same pair twice is refused, as is an id no
  // window has.
  EXPECT_EQ(Number("WWW_RegisterWindowClose", R"("APP",1)"), std::nullopt) << "the same pair";
  EXPECT_EQ(Number("WWW_RegisterWindowClose", R"("APP",5)"), std::nullopt) << "no window 5";
  // Naming window 1 top-most makes -1 resolve to it, so the next request repeats the pair
  // ("APP",1).
  shell.top = first;
  EXPECT_EQ(Number("WWW_RegisterWindowClose", R"("APP",-1)"), std::nullopt)
      << "-1 is window 1, registered already";
  // The reply to a successful registration is the window id it was made for.
  EXPECT_EQ(Number("WWW_RegisterWindowClose", R"("APP",2)"), 2);
  EXPECT_EQ(Call("WWW_UnRegisterWindowClose", R"("APP",2)").status, IpcStatus::kOk);

  // Only window 1 is reported, because the registration for window 2 was undone before both
  // windows went.
  Window_DestroyAll();
  EXPECT_EQ(AwaitHeard(app, 1), (std::vector<std::string>{"WWW_WindowClose 1,0"}));
  // The registration is kept after its window is gone, so this unregister still finds it and
  // succeeds.
  EXPECT_EQ(Call("WWW_UnRegisterWindowClose", R"("APP",1)").status, IpcStatus::kOk)
      << "unregistering after the window went";
}

// A registered scheme turns a window's load into a WWW_OpenURL request to the program, and the
// program's numeric answer decides the load result.
TEST_F(RegistrationTest, AProgramHandlesTheSchemeItRegistered) {
  BrowserWindow* window = NewWindow();
  ProgramPeer app("APP");
  EXPECT_EQ(Number("WWW_RegisterProtocol", R"("APP","news")"), 1);
  // One program per scheme: OTHER is refused because APP holds "news", and a scheme with a space
  // in it is not accepted.
  EXPECT_EQ(Number("WWW_RegisterProtocol", R"("OTHER","news")"), std::nullopt) << "taken already";
  EXPECT_EQ(Number("WWW_RegisterProtocol", R"("APP","no scheme")"), std::nullopt);

  // The peer answers its next WWW_OpenURL request with 1.
  app.AnswerWith("WWW_OpenURL", {true, Dde_NumberReply(1)});
  Window_LoadUrl(window, "news:comp.lang");
  AwaitLoaded(window);
  // The "?" marks a request, not a poke; the browser sends the URL for window 1 with every other
  // field empty.
  EXPECT_EQ(app.Heard(),
            (std::vector<std::string>{R"(WWW_OpenURL? "news:comp.lang","",1,0,"","","")"}));
  EXPECT_EQ(window->last_load_result, kLoadHandled);
  EXPECT_TRUE(reports.empty()) << "the program took it";

  // A program that does not take the URL fails the load.
  app.AnswerWith("WWW_OpenURL", {true, Dde_NumberReply(0)});
  Window_LoadUrl(window, "news:other");
  AwaitLoaded(window);
  // The answer 0 leaves the load result at 0 and a report is made for the URL, unlike the handled
  // load above.
  EXPECT_EQ(window->last_load_result, 0);
  EXPECT_EQ(reports, (std::vector<std::string>{"22:news:other"}));

  // Unregistered, the scheme is what it was before: none for "news".
  reports.clear();
  // As with echoes, unregistering matches the program name without case: "app" removes APP's
  // scheme.
  EXPECT_EQ(Call("WWW_UnRegisterProtocol", R"("app","news")").status, IpcStatus::kOk);
  Window_LoadUrl(window, "news:again");
  Settle();
  // The report pair differs from the failed hand-over, since there is now no program for "news" at
  // all.
  EXPECT_EQ(reports, (std::vector<std::string>{"37:news:again"}));

  // A known scheme comes back to its own client.
  EXPECT_EQ(Number("WWW_RegisterProtocol", R"("APP","fake")"), 1);
  // Registering "fake" and then undoing it must give the scheme back to the fake protocol, which
  // the next load then reaches.
  Call("WWW_UnRegisterProtocol", R"("APP","fake")");
  fetched.clear();
  Window_LoadUrl(window, "fake://h/a");
  Settle();
  EXPECT_EQ(fetched, (std::vector<std::string>{"fake://h/a"}));
}

// Every verb that takes a program name refuses the same set of names, as an echo, a scheme, a
// viewer, and the progress or result program of WWW_OpenURL.
TEST_F(RegistrationTest, ANameThatWouldComeBackToUsOrGoToTheProxyIsRefused) {
  NewWindow();
  Prefs().dde_proxy_server = "MYPROXY";
  // Both the proxy named in the preferences and the proxy sockets' own service name are set, so
  // each form can be tried against the refusal.
  ProxySockets_SetService("MYPROXY-77");
  std::string own = Dde_Quote(Dde_ServiceName());
  // In order: this browser's own service name, the base name in lower case, the proxy preference
  // and the proxy service in other cases, an empty name, and a 300-letter name.
  const std::string items[] = {
      own, "\"zephra\"", "\"myproxy\"", "\"MyProxy-77\"", "\"\"", Dde_Quote(std::string(300, 'n'))};
  for (const std::string& name : items) {
    EXPECT_EQ(Number("WWW_RegisterURLEcho", name), std::nullopt) << name;
    EXPECT_EQ(Number("WWW_RegisterProtocol", name + ",\"x\""), std::nullopt) << name;
    EXPECT_EQ(Number("WWW_RegisterViewer", name + ",\"a/b\",0"), std::nullopt) << name;
    // An empty name here means no program at all, so the open goes ahead with -2; every other name
    // fails the whole verb.
    EXPECT_EQ(Number("WWW_OpenURL", R"("fake://h/","",1,0,"","",)" + name),
              name == "\"\"" ? std::optional(-2) : std::nullopt)
        << name << " as the progress program";
    EXPECT_EQ(Number("WWW_OpenURL", R"("fake://h/","",1,0,"","","",)" + name),
              name == "\"\"" ? std::optional(-2) : std::nullopt)
        << name << " as the result program";
  }
  // Clears the proxy service name so it does not refuse the names used below.
  ProxySockets_SetService("");

  // A long name that is a service name is kept whole: the notification reaches it,
  // not a program whose name is its first letters.
  std::string long_name = "A-PROGRAM-WITH-A-RATHER-LONG-NAME-" + std::string(60, 'z');
  ProgramPeer app(long_name);
  // A second peer under the long name's first 49 letters catches a notification that went to a
  // shortened name.
  ProgramPeer cut(long_name.substr(0, 49));
  EXPECT_EQ(Number("WWW_RegisterURLEcho", Dde_Quote(long_name)), 1);
  // Window_ById(1) is the window NewWindow made at the start of the test.
  Window_LoadUrl(Window_ById(1), "fake://h/a");
  Settle();
  EXPECT_EQ(AwaitHeard(app, 1).size(), 1u);
  EXPECT_EQ(cut.count(), 0u);
}

TEST_F(RegistrationTest, AViewerOwnsItsTypeWhileItsProgramAnswers) {
  // Loads the default types so that "image/gif" is already in the table further down.
  FileType_InitDefaults();
  auto app = std::make_unique<ProgramPeer>("VIEWER");
  // A type not in the table is made for the viewer, and a second program for the same type is
  // refused while the first holds it.
  EXPECT_EQ(Number("WWW_RegisterViewer", R"("VIEWER","video/x-new",2)"), 1);
  EXPECT_EQ(Number("WWW_RegisterViewer", R"("OTHER","video/x-new",0)"), std::nullopt);
  FileType* made = FileType_ByName("video/x-new");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->dde_only);
  EXPECT_EQ(made->description, "video/x-new");
  EXPECT_EQ(made->dde_service, "VIEWER");
  // The test expects 6 here for the flags value 2 sent in the registration.
  EXPECT_EQ(made->dde_flags, 6);
  EXPECT_TRUE(Dde_ViewerRegistered(made->type));

  // A program that is gone loses its registration, and the type it made goes.
  FormatAtom atom = made->type;
  // Destroying the peer stops its service; the registration is dropped as the program is gone, and
  // the type it made is freed with it.
  app.reset();
  EXPECT_FALSE(Dde_ViewerRegistered(atom));
  EXPECT_EQ(FileType_ByName("video/x-new"), nullptr);

  // A type of the table only lends its viewer name, whoever unregisters.
  app = std::make_unique<ProgramPeer>("VIEWER");
  // For a type already in the table only its dde_service is set; nothing new is made.
  EXPECT_EQ(Number("WWW_RegisterViewer", R"("VIEWER","image/gif",0)"), 1);
  FileType* gif = FileType_ByName("image/gif");
  EXPECT_EQ(gif->dde_service, "VIEWER");
  // Unregistering under another program's name still clears the viewer, and the table keeps the
  // same FileType object.
  EXPECT_EQ(Call("WWW_UnRegisterViewer", R"("SOMEONE","image/gif")").status, IpcStatus::kOk);
  EXPECT_EQ(FileType_ByName("image/gif"), gif);
  EXPECT_EQ(gif->dde_service, "");
  EXPECT_FALSE(Dde_ViewerRegistered(gif->type));
}

}  // namespace
}  // namespace kv
