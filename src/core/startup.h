// Start-up and shut-down of the browser, in their fixed order.
//
// Start-up finds the program and per-user directories, seeds the preferences file
// from the program directory when it is missing, reads the command line and the
// preferences, sends all network traffic through the proxy server, works out the
// start-up URL, shows the splash, runs the two initialisation chains, opens the
// first document window and runs the main loop. Shut-down then releases the
// subsystems in a fixed order and ends with the at-exit list.
//
// Every subsystem takes part through a step of the chains or of the shut-down order
// (Startup_SetInitStep, Startup_SetShutdownStep). The engine fills the steps it owns;
// the others are seams that their subsystems fill when they exist, and do nothing
// (successfully) until then. What only the window system can do comes from a
// StartupShell.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/command_line.h"
#include "core/preferences_file.h"

namespace kv {

// The program-wide start-up state, set once.
struct StartupState {
  std::string program_directory;  // ends with '/'
  std::string user_directory;     // ends with '/'
  std::string preferences_path;
  CommandLine command_line;  // start-up URL and the option flags
  // Like NT, this platform lets several instances run, and it has the new shell.
  bool several_instances = true;
  bool new_shell = true;
  bool small_screen = false;  // the screen is 800 pixels wide or less
  ScreenSize screen;
};
StartupState& Startup_State();

// The host name of the proxy URL forced at start-up. It is never looked up: the
// proxy server is reached by name over the automation transport, and the ".invalid"
// name guarantees that no real host can answer for it.
inline constexpr std::string_view kProxyPlaceholderHost = "proxy-server.invalid";

// The initialisation chains, in order. The first chain stops at its first failing
// step; so does the second, which begins with the hidden window.
enum class InitStep {
  // First chain.
  kInterfaceFonts,  // toolbar and status bar fonts
  kSystemBrushes,   // system-colour brushes (their deletion goes on the at-exit list)
  kFrameClasses,    // frame, hidden window and frame-child window kinds
  kBarMetrics,      // URL bar and toolbar metrics
  kChildClasses,    // toolbar, button bar, document view, buttons, tooltips, animation
  kDdeService,      // the automation service
  kDiskCache,       // the disk cache, when enabled
  // Second chain.
  kHiddenWindow,   // built in: the hidden window
  kSocketLibrary,  // bind the socket table (direct-network flag)
  kThreads,        // built in: the event wait table and the thread list
  kGlobalHistory,  // after the file is made sure of: start the thread that reads it
  kHotlist,        // likewise for the hotlist
  kJapaneseFont,   // the Japanese display font
  kTempFiles,      // the table of temporary files
  kPalette,        // the program palette
  kCount
};

// The shut-down order. The hidden window and the at-exit list close it.
enum class ShutdownStep {
  kImageViewers,      // destroy the image viewer windows
  kSoundPlayers,      // destroy the sound player windows and their brushes
  kDdeService,        // end the automation service
  kDiskCache,         // release the disk cache index
  kHttpAuth,          // free the HTTP authentication list
  kSecurityModules,   // unload the security modules (each module's unload entry first)
  kImageCache,        // free the inline image cache
  kNavigationTables,  // free the hotlist table, then the global history table
  kFormatTables,      // image table, format atoms, connection lists
  kPalette,           // delete the program palette
  kTempFiles,         // delete the temporary files when asked to; free the table
  kHelp,              // built in: Help_Quit
  kMenusAndTypes,     // built in: the custom URL menu and the file type table
  kSocketLibrary,     // unbind the socket table
  kHiddenWindow,      // built in: destroy the hidden window if it still exists
  kCount
};

void Startup_SetInitStep(InitStep step, std::function<bool()> run);
void Startup_SetShutdownStep(ShutdownStep step, std::function<void()> run);
// Steps that run at fixed points outside the chains: loading the security modules
// (after the preferences) and clearing the modal lock of the viewer dialogs.
void Startup_SetSecurityModuleLoader(std::function<void()> load);
void Startup_SetModalLockReset(std::function<void()> reset);

// What only the window system can do.
class StartupShell {
 public:
  virtual ~StartupShell() = default;
  virtual ScreenSize Screen() = 0;
  virtual void ShowSplash() = 0;
  // Opens the first document window on the URL; false when it cannot.
  virtual bool OpenFirstWindow(const std::string& url) = 0;
  // Runs the main loop until the program is told to end; returns the exit code.
  virtual int RunMainLoop() = 0;
};

// The whole life of the program: start-up, main loop, shut-down. Returns the exit
// code: the main loop's, or 0 when start-up failed.
int Startup_Main(std::span<const std::string> arguments, StartupShell& shell);

// The parts of start-up, for the program and for tests.
// Finds the directories and the preferences file, seeding it when missing.
void Startup_LocateFiles(StartupState& state);
// Makes sure a navigation file exists: a copy of the program directory's file of the
// same name, else a new file holding only "<!-- Empty file -->\n". An existing file
// is never written over, even one that cannot be read.
void Startup_EnsureNavigationFile(const std::string& path, const std::string& program_directory);
// The proxy of every network request: the proxy server, whatever the command line.
void Startup_ForceProxy(Preferences& prefs, CommandLine& line);
bool Startup_RunInitChains();
void Startup_Shutdown();
// Puts every step back to its default (tests).
void Startup_ResetSteps();

inline constexpr std::string_view kEmptyNavigationFile = "<!-- Empty file -->\n";

}  // namespace kv
