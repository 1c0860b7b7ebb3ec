// Start-up and shut-down: the files a first run creates, the order of the chains and
// of shut-down, and the whole run with a stand-in for the window system.
#include "core/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/at_exit.h"
#include "core/error.h"
#include "core/help.h"
#include "core/hidden_window.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/preferences_file.h"
#include "core/preferences_paths.h"
#include "core/profile_file.h"
#include "support/temp_dir.h"
#include "support/test_loop.h"

namespace kv {
namespace {

// Ends in '/', as program_directory is expected to.
const std::string kDataDir = std::string(KV_SOURCE_DIR) + "/data/";

// Every test starts with no replaced start-up steps and with the per-user and program directories
// in fresh temporary directories. The destructor clears the steps, the at-exit list, the error
// state and the global preferences, so none of them carries into the next test.
class StartupTest : public test::EngineTest {
 protected:
  StartupTest() {
    Startup_ResetSteps();
    Preferences_SetDirectories(home.path() + "/", program.path() + "/");
  }
  ~StartupTest() override {
    Startup_ResetSteps();
    AtExit_Clear();
    Error_Reset();
    Prefs() = Preferences{};
  }

  test::TempDir home;
  test::TempDir program;
};

// With no shipped copy the file is created holding the empty marker, mode 0600; a shipped copy in
// the program directory is copied instead; an existing file is never replaced.
TEST_F(StartupTest, ANavigationFileIsCopiedOrCreatedButNeverReplaced) {
  std::string globhist = home.path() + "/globhist.htm";
  Startup_EnsureNavigationFile(globhist, program.path() + "/");
  EXPECT_EQ(test::ReadFile(globhist), "<!-- Empty file -->\n");
  struct stat st {};
  ASSERT_EQ(::stat(globhist.c_str(), &st), 0);
  // Only the permission bits are compared, so the file-type bits do not matter.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  test::WriteFile(program.path() + "/hotlist.htm", "<!-- shipped -->\n");
  std::string hotlist = home.path() + "/hotlist.htm";
  Startup_EnsureNavigationFile(hotlist, program.path() + "/");
  EXPECT_EQ(test::ReadFile(hotlist), "<!-- shipped -->\n");

  test::WriteFile(hotlist, "<!-- mine -->\n");
  Startup_EnsureNavigationFile(hotlist, program.path() + "/");
  EXPECT_EQ(test::ReadFile(hotlist), "<!-- mine -->\n");

  // A name that exists but cannot be opened (a link to a missing file) is left as
  // it is: creating through it would write somewhere else.
  std::string dangling = home.path() + "/dangling.htm";
  ASSERT_EQ(::symlink((home.path() + "/elsewhere.htm").c_str(), dangling.c_str()), 0);
  Startup_EnsureNavigationFile(dangling, program.path() + "/");
  // The link's target was never created, so the link was not followed.
  EXPECT_FALSE(test::FileExists(home.path() + "/elsewhere.htm"));
}

// A bare name goes into the per-user directory set by the fixture; names with a directory part, a
// relative one and a drive-letter path included, are returned unchanged.
TEST_F(StartupTest, NavigationFileNamesArePlacedInThePerUserDirectory) {
  struct Case {
    const char* configured;
    std::string want;
  } cases[] = {
      {"hotlist.htm", home.path() + "/hotlist.htm"},
      {"/srv/kv/hotlist.htm", "/srv/kv/hotlist.htm"},
      {"lists/hotlist.htm", "lists/hotlist.htm"},
      {"C:\\kv\\hotlist.htm", "C:\\kv\\hotlist.htm"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Preferences_NavigationFilePath(c.configured), c.want) << c.configured;
  }
}

// TempDirectory adds a '/' only when it is missing, and an empty setting still gives a directory
// ending in '/'.
TEST_F(StartupTest, PathsTheSettingsLeadTo) {
  Preferences prefs;
  prefs.temp_directory = "/var/tmp/kv";
  EXPECT_EQ(Preferences_TempDirectory(prefs), "/var/tmp/kv/");
  prefs.temp_directory = "/var/tmp/kv/";
  EXPECT_EQ(Preferences_TempDirectory(prefs), "/var/tmp/kv/");
  prefs.temp_directory.clear();
  EXPECT_TRUE(Preferences_TempDirectory(prefs).ends_with("/"));

  // The built-in page is initial.htm in the program directory as a file URL, and is also the home
  // page when none is set. HasFallback is false for it even with the scheme in upper case, and
  // true for another page.
  std::string builtin = "file://" + program.path() + "/initial.htm";
  EXPECT_EQ(Preferences_BuiltinPageUrl(), builtin);
  EXPECT_EQ(Preferences_HomePageUrl(prefs), builtin) << "the default home page";
  EXPECT_FALSE(Preferences_HomePageHasFallback(builtin));
  EXPECT_FALSE(Preferences_HomePageHasFallback("FILE://" + program.path() + "/initial.htm"));
  EXPECT_TRUE(Preferences_HomePageHasFallback("http://example.org/"));
}

// A Japanese locale: the first run keeps the seed's language as shipped.
struct JapaneseLocale {
  // LC_ALL and LC_MESSAGES are emptied because POSIX lets them override LANG; with both empty,
  // LANG alone decides the language.
  test::ScopedEnv all{"LC_ALL", ""};
  test::ScopedEnv messages{"LC_MESSAGES", ""};
  test::ScopedEnv lang{"LANG", "ja_JP.UTF-8"};
};

// LocateFiles takes both directories from the environment and adds a trailing '/'. It makes the
// per-user directory with mode 0700 and, under a Japanese locale, copies the shipped file there
// unchanged and writable.
TEST_F(StartupTest, ThePreferencesFileIsSeededOnceInAPrivateDirectory) {
  JapaneseLocale locale;
  std::string user = home.path() + "/config/kestravon";
  test::ScopedEnv env_home("KESTRAVON_HOME", user);
  test::ScopedEnv env_data("KESTRAVON_DATA_DIR", kDataDir);
  StartupState state;
  Startup_LocateFiles(state);
  EXPECT_EQ(state.user_directory, user + "/");
  EXPECT_EQ(state.program_directory, kDataDir);
  EXPECT_EQ(state.preferences_path, user + "/kestravo.ini");
  EXPECT_EQ(Preferences_FilePath(), state.preferences_path);
  EXPECT_EQ(test::ReadFile(state.preferences_path), test::ReadFile(kDataDir + "kestravo.ini"));
  struct stat st {};
  ASSERT_EQ(::stat(user.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(state.preferences_path.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & 0200, 0u) << "the copy is writable";

  // A second call finds the user's file and leaves it as it is.
  test::WriteFile(state.preferences_path, "[Main]\nHome Page=mine.htm\n");
  Startup_LocateFiles(state);
  EXPECT_EQ(test::ReadFile(state.preferences_path), "[Main]\nHome Page=mine.htm\n");
}

// ForceProxy sets the fixed proxy, turns on the DDE proxy flag and clears direct_network, even
// when the command line asked for a direct connection.
TEST_F(StartupTest, TheProxyServerCarriesAllTrafficWhateverTheCommandLineSaid) {
  CommandLine line;
  line.direct_network = true;
  Preferences prefs;
  Startup_ForceProxy(prefs, line);
  EXPECT_EQ(prefs.proxy, "http://proxy-server.invalid:80/");
  EXPECT_TRUE(line.dde_proxy);
  EXPECT_FALSE(line.direct_network);
}

TEST_F(StartupTest, ChainsRunInOrderAndStopAtTheFirstFailure) {
  std::string order;
  // name and ok are captured by value so each step keeps its own; order is shared by reference.
  auto record = [&](const char* name, bool ok) {
    return [&order, name, ok] {
      order += name;
      order += ' ';
      return ok;
    };
  };
  Startup_SetInitStep(InitStep::kInterfaceFonts, record("fonts", true));
  Startup_SetInitStep(InitStep::kSystemBrushes, record("brushes", true));
  Startup_SetInitStep(InitStep::kDdeService, record("dde", true));
  Startup_SetInitStep(InitStep::kDiskCache, record("cache", true));
  Startup_SetInitStep(InitStep::kSocketLibrary, record("sockets", true));
  Startup_SetInitStep(InitStep::kGlobalHistory, record("globhist", true));
  Startup_SetInitStep(InitStep::kHotlist, record("hotlist", true));
  Startup_SetInitStep(InitStep::kPalette, record("palette", true));
  // The steps run in chain order, and the history and hotlist files are still created in the
  // per-user directory although those two steps are replaced.
  EXPECT_TRUE(Startup_RunInitChains());
  EXPECT_EQ(order, "fonts brushes dde cache sockets globhist hotlist palette ");
  EXPECT_TRUE(test::FileExists(home.path() + "/globhist.htm"));
  EXPECT_TRUE(test::FileExists(home.path() + "/hotlist.htm"));

  order.clear();
  Startup_SetInitStep(InitStep::kDdeService, record("dde-fails", false));
  // The failing step is the third, so the steps after it never run and the chains report false.
  EXPECT_FALSE(Startup_RunInitChains());
  EXPECT_EQ(order, "fonts brushes dde-fails ");
}

// Each replaced step appends its index; the two left out keep their built-in behaviour, and the
// hidden window no longer existing after shut-down shows that its step ran.
TEST_F(StartupTest, ShutDownFollowsItsOrderAndEndsWithTheAtExitList) {
  std::string order;
  for (int i = 0; i < static_cast<int>(ShutdownStep::kCount); ++i) {
    auto step = static_cast<ShutdownStep>(i);
    if (step == ShutdownStep::kHiddenWindow || step == ShutdownStep::kMenusAndTypes) continue;
    Startup_SetShutdownStep(step, [&order, i] { order += std::to_string(i) + ' '; });
  }
  AtExit_Add([&] { order += "first-added "; });
  AtExit_Add([&] { order += "last-added "; });
  Startup_Shutdown();
  // The indices come out in ascending order, and the at-exit list runs after them in reverse order
  // of adding.
  EXPECT_EQ(order, "0 1 2 3 4 5 6 7 8 9 10 11 13 last-added first-added ");
  EXPECT_FALSE(HiddenWindow_Exists());
}

// The window system as start-up sees it, recording what it is asked to do.
class FakeShell final : public StartupShell {
 public:
  // A 1280 by 1024 screen, so a first run is not treated as a small screen.
  ScreenSize Screen() override { return {1280, 1024}; }
  void ShowSplash() override { splash_shown = true; }
  bool OpenFirstWindow(const std::string& url) override {
    opened_url = url;
    return true;
  }
  // Startup_Main hands back what the main loop returns, which is why the full run expects 3.
  int RunMainLoop() override {
    ran_loop = true;
    return 3;
  }

  bool splash_shown = false;
  bool ran_loop = false;
  std::string opened_url = "(none)";
};

// Each case uses a fresh directory, so each is a first run; ja_JP writes yes for both language
// keys, and the other locales, C included, write no.
TEST_F(StartupTest, AFirstRunSpeaksTheLanguageOfTheLocale) {
  struct Case {
    const char* lang;
    const char* yes_no;
  } cases[] = {{"ja_JP.UTF-8", "yes"}, {"en_GB.UTF-8", "no"}, {"C", "no"}};
  for (const Case& c : cases) {
    test::TempDir fresh;
    test::ScopedEnv env_home("KESTRAVON_HOME", fresh.path());
    test::ScopedEnv env_data("KESTRAVON_DATA_DIR", kDataDir);
    test::ScopedEnv env_all("LC_ALL", "");
    test::ScopedEnv env_messages("LC_MESSAGES", "");
    test::ScopedEnv env_lang("LANG", c.lang);
    StartupState state;
    Startup_LocateFiles(state);
    EXPECT_EQ(Profile_GetString(state.preferences_path, "Main", "Use_Japanese_Menu", "?", 64),
              c.yes_no)
        << c.lang;
    EXPECT_EQ(Profile_GetString(state.preferences_path, "Main", "Use_Japanese_DlgMsg", "?", 64),
              c.yes_no)
        << c.lang;
    // Only the first run chooses: a file the user has is not changed.
    Profile_WriteString(state.preferences_path, "Main", "Use_Japanese_Menu", "maybe");
    Startup_LocateFiles(state);
    EXPECT_EQ(Profile_GetString(state.preferences_path, "Main", "Use_Japanese_Menu", "?", 64),
              "maybe");
  }
}

// KESTRAVON_HOME names a regular file, so no per-user directory can be made; the data directory is
// a private copy, so any write into it shows up as an extra entry.
TEST_F(StartupTest, WithoutAPerUserDirectoryNothingIsWrittenAndTheRunSaysSo) {
  // The program directory is read-only to this run by intent: snapshot it.
  test::TempDir data;
  for (const char* name : {"kestravo.ini", "initial.htm"}) {
    test::WriteFile(data.path() + "/" + name, test::ReadFile(kDataDir + name));
  }
  std::string not_a_directory = home.path() + "/file";
  test::WriteFile(not_a_directory, "x");
  test::ScopedEnv env_home("KESTRAVON_HOME", not_a_directory);
  test::ScopedEnv env_all("LC_ALL", "");
  test::ScopedEnv env_messages("LC_MESSAGES", "");
  test::ScopedEnv env_lang("LANG", "en_US.UTF-8");
  test::ScopedEnv env_data("KESTRAVON_DATA_DIR", data.path());
  std::vector<std::string> said;
  Error_SetReportHook([&said](BrowserWindow*, int, std::string_view first, std::string_view) {
    said.emplace_back(first);
  });
  // English messages make the text checked below predictable.
  Prefs().use_japanese_dlgmsg = false;
  FakeShell shell;
  std::vector<std::string> no_arguments;
  Startup_Main(no_arguments, shell);
  // Writing the preferences again must not fall back to the program directory either.
  Preferences_WriteAll(Prefs(), Preferences_FilePath());
  std::size_t entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(data.path()))
    ++entries;
  EXPECT_EQ(entries, 2u) << "a file was written into the program's directory";
  ASSERT_FALSE(said.empty());
  EXPECT_NE(said[0].find("No per-user directory could be made or written to at " + not_a_directory),
            std::string::npos)
      << said[0];
}

// A settings file over the read limit is reported exactly once across the whole start-up, and the
// message names its path.
TEST_F(StartupTest, ASettingsFileThatCannotBeUsedIsNamedOnce) {
  test::ScopedEnv env_home("KESTRAVON_HOME", home.path());
  test::ScopedEnv env_data("KESTRAVON_DATA_DIR", kDataDir);
  std::string path = home.path() + "/kestravo.ini";
  test::WriteFile(path, "[Main]\n" + std::string(kProfileMaxBytes, ';'));
  std::vector<std::string> said;
  Error_SetReportHook([&said](BrowserWindow*, int, std::string_view first, std::string_view) {
    said.emplace_back(first);
  });
  FakeShell shell;
  std::vector<std::string> no_arguments;
  Startup_Main(no_arguments, shell);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find(path), std::string::npos) << said[0];
}

// A full first run: the main loop's 3 comes back, the built-in page opens, the splash shows, the
// seed and both empty navigation files are created, the proxy is forced, and the 1280 by 1024
// screen is not small.
TEST_F(StartupTest, AFirstRunInAnEmptyDirectoryOpensTheBuiltInPage) {
  JapaneseLocale locale;
  test::ScopedEnv env_home("KESTRAVON_HOME", home.path());
  test::ScopedEnv env_data("KESTRAVON_DATA_DIR", kDataDir);
  FakeShell shell;
  std::vector<std::string> no_arguments;
  EXPECT_EQ(Startup_Main(no_arguments, shell), 3);
  EXPECT_EQ(shell.opened_url, "file://" + kDataDir + "initial.htm");
  EXPECT_TRUE(shell.splash_shown);
  EXPECT_TRUE(shell.ran_loop);
  EXPECT_EQ(test::ReadFile(home.path() + "/kestravo.ini"),
            test::ReadFile(kDataDir + "kestravo.ini"));
  EXPECT_EQ(test::ReadFile(home.path() + "/globhist.htm"), "<!-- Empty file -->\n");
  EXPECT_EQ(test::ReadFile(home.path() + "/hotlist.htm"), "<!-- Empty file -->\n");
  EXPECT_EQ(Prefs().proxy, "http://proxy-server.invalid:80/");
  EXPECT_FALSE(Startup_State().command_line.direct_network);
  EXPECT_FALSE(Startup_State().small_screen);
}

// -nosplash hides the splash. With -local the home page from the file is opened; in the second run
// a URL argument is opened in its place.
TEST_F(StartupTest, TheCommandLineChoosesTheUrlAndTheSplash) {
  test::ScopedEnv env_home("KESTRAVON_HOME", home.path());
  test::ScopedEnv env_data("KESTRAVON_DATA_DIR", kDataDir);
  test::WriteFile(home.path() + "/kestravo.ini", "[Main]\nHome Page=http://home.example/\n");
  FakeShell shell;
  std::vector<std::string> arguments = {"-nosplash", "-local"};
  Startup_Main(arguments, shell);
  EXPECT_EQ(shell.opened_url, "http://home.example/");
  EXPECT_FALSE(shell.splash_shown);

  FakeShell second;
  arguments = {"-nosplash", "http://given.example/"};
  Startup_Main(arguments, second);
  EXPECT_EQ(second.opened_url, "http://given.example/");
}

// When the frame-classes step fails, Startup_Main returns 0 without opening a window or running
// the loop, yet the shut-down steps still run.
TEST_F(StartupTest, AFailingChainSkipsTheWindowButShutsDown) {
  test::ScopedEnv env_home("KESTRAVON_HOME", home.path());
  test::ScopedEnv env_data("KESTRAVON_DATA_DIR", kDataDir);
  bool shut_down = false;
  Startup_SetInitStep(InitStep::kFrameClasses, [] { return false; });
  Startup_SetShutdownStep(ShutdownStep::kImageViewers, [&] { shut_down = true; });
  FakeShell shell;
  std::vector<std::string> arguments = {"-nosplash"};
  EXPECT_EQ(Startup_Main(arguments, shell), 0);
  EXPECT_EQ(shell.opened_url, "(none)");
  EXPECT_FALSE(shell.ran_loop);
  EXPECT_TRUE(shut_down);
}

// Across the three calls one page opens and one message is given: the topics page in HELP under
// the program directory opens as a file URL, the .HLP name is reported with its full path, and the
// remaining call does neither.
TEST_F(StartupTest, HelpOpensItsPageOrSaysWhyItCannot) {
  std::vector<std::string> opened;
  Help_SetWindowOpener([&](const std::string& url) { opened.push_back(url); });
  std::vector<std::string> reported;
  Error_SetReportHook([&](BrowserWindow*, int pair, std::string_view first, std::string_view) {
    EXPECT_EQ(pair, kMsgText);
    reported.emplace_back(first);
  });
  Prefs().use_japanese_dlgmsg = false;

  Help_ShowContents(nullptr);
  Prefs().help_file = "HELP/GUIDE.HLP";
  Help_ShowContents(nullptr);
  Prefs().help_file.clear();
  Help_ShowContents(nullptr);

  // The hooks are cleared before the checks, so a failed assertion cannot leave them pointing at
  // this test's locals.
  Help_SetWindowOpener(nullptr);
  Error_SetReportHook(nullptr);
  EXPECT_EQ(opened, std::vector<std::string>{"file://" + program.path() + "/HELP/topics.htm"});
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find(program.path() + "/HELP/GUIDE.HLP"), std::string::npos) << reported[0];
  // Only a name ending in ".hlp", in any case, counts; the extension must be at the end and have
  // its dot.
  EXPECT_TRUE(Help_IsHelpEngineFile("a.Hlp"));
  EXPECT_FALSE(Help_IsHelpEngineFile("a.hlp/index.htm"));
  EXPECT_FALSE(Help_IsHelpEngineFile("hlp"));
}

}  // namespace
}  // namespace kv
