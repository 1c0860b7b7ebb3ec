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
// step; so does the second, which begins with the hidden window. "Seam" marks a
// step whose subsystem fills it when it exists; until then the step succeeds
// doing nothing.
enum class InitStep {
  // First chain.
  kInterfaceFonts,  // seam, toolbar and status bar: the interface fonts
  kSystemBrushes,   // seam, toolbar: system-colour brushes (deleted from the at-exit list)
  kFrameClasses,    // seam, frames: the frame, hidden-window and frame-child kinds
  kBarMetrics,      // seam, toolbar: URL bar and toolbar metrics
  kChildClasses,    // seam, frames: toolbar, button bar, document view, buttons, tooltips
  kDdeService,      // seam, automation: start the service
  kDiskCache,       // seam, disk cache: initialise it when enabled
  // Second chain.
  kHiddenWindow,   // built in: the hidden window
  kSocketLibrary,  // seam, network: bind the socket table (Startup_State's flags)
  kThreads,        // built in: the event wait table and the thread list
  kGlobalHistory,  // built in: the file is made sure of; seam, history: its reading thread
  kHotlist,        // built in: the file is made sure of; seam, hotlist: its reading thread
  kJapaneseFont,   // seam, rendering: the Japanese display font
  kTempFiles,      // seam, helper programs: the table of temporary files
  kPalette,        // seam, images: the program palette
  kCount
};

// The shut-down order, after the remaining threads are destroyed; the at-exit list
// runs last.
enum class ShutdownStep {
  kImageViewers,      // seam, image viewer: destroy its windows
  kSoundPlayers,      // seam, sound player: destroy its windows and brushes
  kDdeService,        // seam, automation: end the service
  kDiskCache,         // seam, disk cache: release the index
  kHttpAuth,          // seam, HTTP: free the authentication list
  kSecurityModules,   // seam, security modules: each module's unload entry, then unload
  kImageCache,        // seam, inline images: free the image cache
  kNavigationTables,  // seam, hotlist then global history: free their tables
  kFormatTables,      // seam, images, formats, HTTP: image table, format atoms, connections
  kPalette,           // seam, images: delete the program palette
  kTempFiles,         // seam, helper programs: delete the temporary files when asked to
  kHelp,              // built in: Help_Quit
  kMenusAndTypes,     // built in: the custom URL menu and the file type table
  kSocketLibrary,     // seam, network: unbind the socket table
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
