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
#include "core/wait_table.h"
#include "platform/directories.h"
#include "platform/files.h"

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
  // Without a per-user directory the program directory holds the settings.
  state.user_directory = platform::UserDirectory().value_or(state.program_directory);
  state.preferences_path = state.user_directory + std::string(kPreferencesFileName);
  if (!platform::CanOpenForReading(state.preferences_path)) {
    // May fail (no seed, a read-only directory); the program then runs on built-in
    // defaults and creates the file at its first write. An existing file that
    // cannot be read is left alone: the copy never replaces a file.
    platform::CopyFileIfAbsent(state.program_directory + std::string(kPreferencesFileName),
                               state.preferences_path, kSeedMaxBytes);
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
    if (step == InitStep::kGlobalHistory) {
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
  Startup_ForceProxy(Prefs(), state.command_line);
  if (S().load_security_modules) S().load_security_modules();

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
