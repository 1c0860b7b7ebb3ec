// The fixture of the navigation tests: a fresh engine runtime, a private directory
// for the two files, the navigation records plugged in, a fixed wall clock and the
// reports the code makes, as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "access/browser_window.h"
#include "access/converter.h"
#include "access/file_type.h"
#include "access/present.h"
#include "core/error.h"
#include "core/preferences.h"
#include "document/window_store.h"
#include "navigation/navigation.h"
#include "support/prefs_guard.h"
#include "support/temp_dir.h"
#include "support/test_loop.h"

namespace kv::test {

inline constexpr std::int64_t kNavTestNow = 1700000000;

class NavTest : public EngineTest {
 protected:
  NavTest() {
    Prefs().use_japanese_dlgmsg = false;
    Navigation_Install();
    Nav_SetClock([] { return kNavTestNow; });
    Error_SetReportHook([this](BrowserWindow*, int pair, std::string_view first, std::string_view) {
      reports.push_back(std::to_string(pair) + ": " + std::string(first));
    });
  }
  ~NavTest() override {
    Error_SetReportHook(nullptr);
    Nav_SetClock(nullptr);
    Navigation_Uninstall();
  }

  std::string Path(const std::string& name) const { return dir.path() + "/" + name; }
  // Starts reading the files and lets the reading threads run to their end.
  void LoadHistory(const std::string& path) {
    GlobalHistory_Load(path);
    RunUntilIdle();
  }
  void LoadHotlist(const std::string& path) {
    Hotlist_Load(path);
    RunUntilIdle();
  }

  PrefsGuard prefs;
  TempDir dir;
  std::vector<std::string> reports;
};

// With windows that keep their documents and present HTML, as the program's do.
class WindowNavTest : public NavTest {
 protected:
  WindowNavTest() {
    WindowStore_Install();
    FileType_InitDefaults();
    Format_SetBuiltinConstructor(BuiltinConverter::kPresent, Present_Create);
  }
  ~WindowNavTest() override {
    Window_DestroyAll();
    Window_SetDocumentStoreFactory(nullptr);
    Present_SetBuiltin(BuiltinPresenter::kHtml, nullptr);
    Present_SetBuiltin(BuiltinPresenter::kPlainText, nullptr);
    Format_SetBuiltinConstructor(BuiltinConverter::kPresent, nullptr);
    FileType_FreeAll();
  }
};

}  // namespace kv::test
