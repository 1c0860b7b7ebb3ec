// A fixture for shell tests that load real pages: the Qt event loop as the
// program's loop, fresh threads and the hidden window, windows that keep their
// documents and present HTML, the navigation records, a private directory, and
// the preferences restored afterwards. Loads of local files need no waiting in
// real time: RunUntil serves events until its condition holds.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <string>

#include "platform/qt/qt_event_loop.h"
#include "support/prefs_guard.h"
#include "support/temp_dir.h"

namespace kv {
struct BrowserWindow;
}

namespace kv::test {

class ShellEngineTest : public ::testing::Test {
 protected:
  ShellEngineTest();
  ~ShellEngineTest() override;

  std::string Path(const std::string& name) const { return dir.path() + "/" + name; }
  // Writes a page and gives its URL.
  std::string Page(const std::string& name, const std::string& html);
  // Serves events until `done` holds (or a generous number of passes went by).
  bool RunUntil(const std::function<bool()>& done);
  // The URL of the document a window shows, or "none".
  static std::string Shown(BrowserWindow* window);
  // The window runs no load and has nothing on its status stack.
  static bool Idle(BrowserWindow* window);
  // Loads a URL into a window (recorded) and waits until it shows and the load has ended.
  void Visit(BrowserWindow* window, const std::string& url);

  PrefsGuard prefs;
  TempDir dir;
  platform::QtEventLoop loop;
};

}  // namespace kv::test
