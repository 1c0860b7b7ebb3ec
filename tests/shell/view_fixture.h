// A frame showing real local pages, as the user meets them: pages are files in a
// private directory, loaded through the window's real loader on the test's own
// engine loop (RunUntilIdle steps the load threads), laid out in the frame's
// document view with the screen fonts.
#pragma once

#include <QApplication>
#include <QTest>
#include <string>

#include "access/browser_window.h"
#include "access/file_type.h"
#include "access/window_load.h"
#include "core/preferences.h"
#include "engine_setup.h"
#include "shell/document_view.h"
#include "shell/frame_window.h"
#include "support/prefs_guard.h"
#include "support/temp_dir.h"
#include "support/test_loop.h"

namespace kv::shell::test {

class ViewTest : public kv::test::EngineTest {
 protected:
  ViewTest() {
    Prefs().use_japanese_dlgmsg = false;
    Prefs().use_japanese_menu = false;
    // The program's own wiring: presenters, the file protocol's types, layout.
    Browser_InstallEngine();
    FileType_InitDefaults();
    window = Window_Create();
    frame = new FrameWindow(window);
    frame->resize(400, 300);
    frame->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
  }
  ~ViewTest() override {
    delete frame;
    Window_DestroyAll();
    Window_SetDocumentStoreFactory(nullptr);
    FileType_FreeAll();
  }

  // Writes `bytes` as file `name` and gives its URL.
  std::string Page(const std::string& name, std::string_view bytes) {
    kv::test::WriteFile(dir.path() + "/" + name, bytes);
    return "file://" + dir.path() + "/" + name;
  }
  // Loads `url` into the window and lets the load run to its end.
  Document& Load(const std::string& url) {
    LoadUrlOptions options;
    options.record = true;
    Window_LoadUrl(window, url, std::move(options));
    RunUntilIdle();
    QCoreApplication::processEvents();
    Document* shown = view()->document();
    EXPECT_NE(shown, nullptr) << url;
    static Document none;
    return shown ? *shown : none;
  }
  DocumentView* view() const { return frame->view(); }
  QWidget* viewport() const { return frame->view()->viewport(); }
  // The client point of document point (x, y).
  QPoint Client(int x, int y) const { return {x - window->scroll_x, y - window->scroll_y}; }
  // The middle of element `index` in client coordinates.
  QPoint Middle(const Document& d, int index) const {
    const Element& e = d.elements[static_cast<std::size_t>(index)];
    return Client((e.left + e.right) / 2, (e.top + e.bottom) / 2);
  }
  // The first text element (chain order) whose text contains `bytes`.
  static int TextElement(const Document& d, std::string_view bytes) {
    for (int i = 0; i >= 0 && static_cast<std::size_t>(i) < d.elements.size();
         i = d.elements[static_cast<std::size_t>(i)].next) {
      const Element& e = d.elements[static_cast<std::size_t>(i)];
      if (e.type == EL_TEXT && Document_Text(d, e).find(bytes) != std::string_view::npos) return i;
    }
    return -1;
  }

  kv::test::PrefsGuard prefs;
  kv::test::TempDir dir;
  BrowserWindow* window = nullptr;
  FrameWindow* frame = nullptr;
};

// A page of `lines` numbered paragraphs.
std::string LongPage(int lines);

}  // namespace kv::shell::test
