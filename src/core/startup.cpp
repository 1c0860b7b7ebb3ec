// Start-up and shut-down; see startup.h.
#include "core/startup.h"

#include <array>
#include <cstdio>

#include "core/async.h"
#include "core/at_exit.h"
#include "core/error.h"
#include "core/error_log.h"
#include "core/help.h"
#include "core/hidden_window.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/preferences_paths.h"
#include "core/profile_file.h"
#include "core/wait_table.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

constexpr std::string_view kPreferencesFileName = "kestravo.ini";
// Default files are small; this only keeps a stray large file from being read whole.
constexpr std::size_t kSeedMaxBytes = 16u << 20;

struct Steps {
  std::array<std::function<bool()>, static_cast<std::size_t>(InitStep::kCount)> init;
  std::array<std::function<void()>, static_cast<std::size_t>(ShutdownStep::kCount)> shutdown;
  std::function<void()> load_security_modules;  // seam: the security modules
  std::function<void()> reset_modal_lock;       // seam: the viewer dialogs' modal lock
};

Steps& S() {
  static Steps steps;
  return steps;
}

bool RunStep(InitStep step) {
  const auto& run = S().init[static_cast<std::size_t>(step)];
  return !run || run();
}

void RunShutdownStep(ShutdownStep step) {
  const auto& run = S().shutdown[static_cast<std::size_t>(step)];
  if (run) run();
}

bool CreateHiddenWindow() {
  if (HiddenWindow_Exists() || HiddenWindow_Create()) return true;
  int id = Messages_SystemId(kSysCannotCreateWindow, Prefs().use_japanese_dlgmsg);
  Error_FormatSystem(0, id, {"KESTRAVON_Hidden"});
  return false;
}

bool InitThreads() {
  Wait_Init();
  Async_Init();
  return true;
}

// The built-in steps; every other slot is a seam of a subsystem still to come.
void InstallDefaults(Steps& steps) {
  steps = Steps{};
  steps.init[static_cast<std::size_t>(InitStep::kHiddenWindow)] = CreateHiddenWindow;
  steps.init[static_cast<std::size_t>(InitStep::kThreads)] = InitThreads;
  steps.shutdown[static_cast<std::size_t>(ShutdownStep::kHelp)] = Help_Quit;
  steps.shutdown[static_cast<std::size_t>(ShutdownStep::kMenusAndTypes)] = [] {
    Preferences_FreeAll(Prefs());
  };
  steps.shutdown[static_cast<std::size_t>(ShutdownStep::kHiddenWindow)] = [] {
    if (HiddenWindow_Exists()) HiddenWindow_Destroy();
  };
}

struct DefaultsInstalled {
  DefaultsInstalled() { InstallDefaults(S()); }
};

void EnsureDefaults() {
  static DefaultsInstalled once;
}

std::string BaseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

StartupState& Startup_State() {
  static StartupState state;
  return state;
}

void Startup_SetInitStep(InitStep step, std::function<bool()> run) {
  EnsureDefaults();
  S().init[static_cast<std::size_t>(step)] = std::move(run);
}

void Startup_SetShutdownStep(ShutdownStep step, std::function<void()> run) {
  EnsureDefaults();
  S().shutdown[static_cast<std::size_t>(step)] = std::move(run);
}

void Startup_SetSecurityModuleLoader(std::function<void()> load) {
  EnsureDefaults();
  S().load_security_modules = std::move(load);
}

void Startup_SetModalLockReset(std::function<void()> reset) {
  EnsureDefaults();
  S().reset_modal_lock = std::move(reset);
}

void Startup_ResetSteps() {
  EnsureDefaults();
  InstallDefaults(S());
}

void Startup_LocateFiles(StartupState& state) {
  state.program_directory = platform::ProgramDirectory();
  // Without a per-user directory the run keeps no files at all: the program's own
  // directory is never written to. Start-up says so once.
  state.user_directory = platform::UserDirectory().value_or(std::string());
  state.preferences_path.clear();
  if (!state.user_directory.empty()) {
    state.preferences_path = state.user_directory + std::string(kPreferencesFileName);
  }
  if (!state.preferences_path.empty() && !platform::CanOpenForReading(state.preferences_path)) {
    // May fail (no seed, a read-only directory); the program then runs on built-in
    // defaults and creates the file at its first write. An existing file that
    // cannot be read is left alone: the copy never replaces a file.
    if (platform::CopyFileIfAbsent(state.program_directory + std::string(kPreferencesFileName),
                                   state.preferences_path, kSeedMaxBytes) == 0) {
      // A first run speaks the user's language.
      const char* yes_no = platform::LocaleIsJapanese() ? "yes" : "no";
      ProfileBatch batch(state.preferences_path);
      Profile_WriteString(state.preferences_path, "Main", "Use_Japanese_Menu", yes_no);
      Profile_WriteString(state.preferences_path, "Main", "Use_Japanese_DlgMsg", yes_no);
    }
  }
  Preferences_SetFilePath(state.preferences_path);
  Preferences_SetDirectories(state.user_directory, state.program_directory);
}

void Startup_EnsureNavigationFile(const std::string& path, const std::string& program_directory) {
  if (platform::CanOpenForReading(path)) return;
  if (platform::CopyFileIfAbsent(program_directory + BaseName(path), path, kSeedMaxBytes) == 0) {
    return;
  }
  // Fails harmlessly when the file exists but is unreadable: the reader reports that.
  platform::CreateFileExclusively(path, kEmptyNavigationFile);
}

void Startup_ForceProxy(Preferences& prefs, CommandLine& line) {
  prefs.proxy = "http://" + std::string(kProxyPlaceholderHost) + ":80/";
  line.dde_proxy = true;
  line.direct_network = false;
}

bool Startup_RunInitChains() {
  EnsureDefaults();
  for (InitStep step : {InitStep::kInterfaceFonts, InitStep::kSystemBrushes,
                        InitStep::kFrameClasses, InitStep::kBarMetrics, InitStep::kChildClasses,
                        InitStep::kDdeService, InitStep::kDiskCache}) {
    if (!RunStep(step)) return false;
  }
  const StartupState& state = Startup_State();
  for (InitStep step : {InitStep::kHiddenWindow, InitStep::kSocketLibrary, InitStep::kThreads,
                        InitStep::kGlobalHistory, InitStep::kHotlist, InitStep::kJapaneseFont,
                        InitStep::kTempFiles, InitStep::kPalette}) {
    if (Preferences_UserDirectory().empty()) {
      // No per-user directory: no navigation file is made anywhere.
    } else if (step == InitStep::kGlobalHistory) {
      Startup_EnsureNavigationFile(Preferences_GlobalHistoryPath(Prefs()), state.program_directory);
    } else if (step == InitStep::kHotlist) {
      Startup_EnsureNavigationFile(Preferences_HotlistPath(Prefs()), state.program_directory);
    }
    if (!RunStep(step)) return false;
  }
  return true;
}

void Startup_Shutdown() {
  EnsureDefaults();
  // No thread may take another step once the subsystems it uses begin to go.
  Async_KillAll();
  for (int i = 0; i < static_cast<int>(ShutdownStep::kCount); ++i) {
    RunShutdownStep(static_cast<ShutdownStep>(i));
  }
  AtExit_RunAll();
  // Errors reported when no window ever came to show them are not lost (without
  // dialogs they went to standard error as they came).
  std::string pending = ErrorLog_TakePending();
  if (ErrorLog_HasViewFactory() && !pending.empty()) {
    std::fwrite(pending.data(), 1, pending.size(), stderr);
  }
  ErrorLog_Reset();
}

namespace {

// A start-up message in the dialog language, with its arguments.
void Say(std::string_view english, std::string_view japanese_utf8,
         std::initializer_list<MessageArg> arguments) {
  std::string format =
      Prefs().use_japanese_dlgmsg ? platform::Sjis(japanese_utf8) : std::string(english);
  Error_Report(nullptr, kMsgText, Message_Format(format, arguments));
}

// What start-up could not use, said once: the files it falls back from without
// touching them.
void ReportFileProblems(const StartupState& state) {
  if (state.user_directory.empty()) {
    std::string wanted = platform::UserDirectoryPath();
    Say("No per-user directory could be made or written to at {1}, so this run uses the "
        "built-in settings and keeps no settings, history or hotlist.",
        "ユーザディレクトリ {1} を作成または書き込みできないため、標準の設定で起動し、"
        "設定・履歴・ホットリストは保存しません.",
        {wanted.empty() ? std::string_view("~/.config/kestravon") : std::string_view(wanted)});
  } else {
    switch (platform::ReadWholeFile(state.preferences_path, kProfileMaxBytes).status) {
      case platform::FileStatus::kUnreadable:
        Say("The settings file {1} cannot be read, so the built-in settings are used and the "
            "file is left as it is.",
            "設定ファイル {1} を読めないため、標準の設定を使います (ファイルはそのままです).",
            {state.preferences_path});
        break;
      case platform::FileStatus::kTooLarge:
        Say("The settings file {1} is larger than a settings file can be, so the built-in "
            "settings are used and the file is left as it is.",
            "設定ファイル {1} が大き過ぎるため、標準の設定を使います (ファイルはそのままです).",
            {state.preferences_path});
        break;
      default:
        break;
    }
  }
  if (!state.command_line.unusable_shortcut.empty()) {
    Say("The shortcut file {1} holds no address (it cannot be read, is empty, or has no URL), "
        "so the home page is opened instead.",
        "ショートカット {1} にはアドレスがありません (読めないか、空です).  "
        "ホームページを開きます.",
        {state.command_line.unusable_shortcut});
  }
}

}  // namespace

int Startup_Main(std::span<const std::string> arguments, StartupShell& shell) {
  EnsureDefaults();
  StartupState& state = Startup_State();
  state = StartupState{};
  AtExit_Clear();
  if (S().reset_modal_lock) S().reset_modal_lock();

  Startup_LocateFiles(state);
  state.screen = shell.Screen();
  state.small_screen = state.screen.width <= 800;

  state.command_line = CommandLine{};
  Startup_ParseArguments(arguments, state.command_line, CommandLine_SystemEnvironment());

  Preferences_SetDefaults(Prefs(), platform::MeasurementIsUS());
  Preferences_ReadAll(Prefs(), state.preferences_path, state.screen);
  if (state.preferences_path.empty() || !platform::CanOpenForReading(state.preferences_path)) {
    // No settings file to say otherwise: the user's language.
    Prefs().use_japanese_menu = Prefs().use_japanese_dlgmsg = platform::LocaleIsJapanese();
  }
  Startup_ForceProxy(Prefs(), state.command_line);
  if (S().load_security_modules) S().load_security_modules();

  ReportFileProblems(state);
  if (state.command_line.startup_url.empty()) {
    state.command_line.startup_url = Preferences_HomePageUrl(Prefs());
  }
  if (!state.command_line.no_splash) shell.ShowSplash();

  int code = 0;
  if (Startup_RunInitChains() && shell.OpenFirstWindow(state.command_line.startup_url)) {
    code = shell.RunMainLoop();
  }
  Startup_Shutdown();
  return code;
}

}  // namespace kv
