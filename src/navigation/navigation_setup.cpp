// The navigation records plugged in; see navigation_setup.h.
#include "navigation/navigation_setup.h"

#include "core/preferences.h"
#include "core/preferences_paths.h"
#include "core/startup.h"
#include "document/history_hooks.h"
#include "navigation/global_history.h"
#include "navigation/nav_files.h"
#include "navigation/window_history.h"

namespace kv {

namespace {

class NavigationHistoryHooks final : public HistoryHooks {
 public:
  void RecordInWindow(BrowserWindow* window, std::string_view url) override {
    WindowHistory_Record(window, url);
  }
  void RecordVisit(std::string_view url, std::optional<std::string_view> title,
                   std::int64_t time) override {
    GlobalHistory_Record(url, title, time);
  }
  std::optional<std::int64_t> LastVisit(std::string_view url) override {
    return GlobalHistory_LastVisit(url);
  }
  std::int64_t Now() override { return Nav_Now(); }
};

NavigationHistoryHooks& Hooks() {
  static NavigationHistoryHooks hooks;
  return hooks;
}

}  // namespace

void Navigation_Install() {
  History_SetHooks(&Hooks());
  // Start-up has made sure each file exists before its step runs.
  // An empty path: no per-user directory, so no file is read or kept.
  Startup_SetInitStep(InitStep::kGlobalHistory, [] {
    std::string path = Preferences_GlobalHistoryPath(Prefs());
    if (!path.empty()) GlobalHistory_Load(path);
    return true;
  });
  Startup_SetInitStep(InitStep::kHotlist, [] {
    std::string path = Preferences_HotlistPath(Prefs());
    if (!path.empty()) Hotlist_Load(path);
    return true;
  });
  // Every window has closed by now. The hotlist was saved at each change.
  Startup_SetShutdownStep(ShutdownStep::kNavigationTables, [] {
    GlobalHistory_Save(Prefs().history_expire_days);
    Nav_Reset();
  });
}

void Navigation_Uninstall() {
  History_SetHooks(nullptr);
  Startup_SetInitStep(InitStep::kGlobalHistory, nullptr);
  Startup_SetInitStep(InitStep::kHotlist, nullptr);
  Startup_SetShutdownStep(ShutdownStep::kNavigationTables, nullptr);
  Nav_Reset();
}

}  // namespace kv
