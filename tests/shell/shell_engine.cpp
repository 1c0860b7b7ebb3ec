// The shell tests' engine fixture; see shell_engine.h.
#include "shell_engine.h"

#include "access/browser_window.h"
#include "access/converter.h"
#include "access/file_type.h"
#include "access/present.h"
#include "access/url.h"
#include "access/window_load.h"
#include "core/async.h"
#include "core/error.h"
#include "core/hidden_window.h"
#include "core/main_loop.h"
#include "core/preferences.h"
#include "core/wait_table.h"
#include "document/window_store.h"
#include "navigation/navigation.h"

namespace kv::test {

// The Qt loop is made the program's loop before the async, wait and hidden-window set-up that
// follows. Messages and menus are English, and navigation, the window store, the default file
// types and the presenting converter are installed.
ShellEngineTest::ShellEngineTest() {
  platform::setEventLoop(&loop);
  Async_Init();
  Wait_Init();
  HiddenWindow_Create();
  MainLoop_Attach();
  Prefs().use_japanese_menu = false;
  Prefs().use_japanese_dlgmsg = false;
  Navigation_Install();
  WindowStore_Install();
  FileType_InitDefaults();
  Format_SetBuiltinConstructor(BuiltinConverter::kPresent, Present_Create);
}

// Teardown comes in roughly reverse order. Windows go before their factory, presenters and
// converter are removed, threads are killed before the hidden window is destroyed, and the event
// loop is cleared last.
ShellEngineTest::~ShellEngineTest() {
  Window_DestroyAll();
  Window_SetDocumentStoreFactory(nullptr);
  Present_SetBuiltin(BuiltinPresenter::kHtml, nullptr);
  Present_SetBuiltin(BuiltinPresenter::kPlainText, nullptr);
  Format_SetBuiltinConstructor(BuiltinConverter::kPresent, nullptr);
  FileType_FreeAll();
  Navigation_Uninstall();
  Error_Reset();
  Async_KillAll();
  Wait_Init();
  HiddenWindow_Destroy();
  Async_SetWakeHook(nullptr);
  platform::setEventLoop(nullptr);
}

std::string ShellEngineTest::Page(const std::string& name, const std::string& html) {
  WriteFile(Path(name), html);
  return Url_FromLocalFile(Path(name));
}

// Makes at most 2000 processEvents passes and returns done() once more, so false means the
// condition never held. A condition that is always false simply runs all 2000 passes.
bool ShellEngineTest::RunUntil(const std::function<bool()>& done) {
  for (int pass = 0; pass < 2000 && !done(); ++pass)
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  return done();
}

std::string ShellEngineTest::Shown(BrowserWindow* window) {
  DocumentStore& store = Window_Documents(window);
  Document* shown = store.Current();
  // When the store has no current document, gives "none".
  return shown ? store.Url(*shown) : "none";
}

bool ShellEngineTest::Idle(BrowserWindow* window) {
  return !window->loading && window->status.frames.empty();
}

// Waits until the URL is shown and the window is idle, and returns whether or not that happened.
void ShellEngineTest::Visit(BrowserWindow* window, const std::string& url) {
  LoadUrlOptions options;
  options.record = true;
  Window_LoadUrl(window, url, std::move(options));
  RunUntil([&] { return Shown(window) == url && Idle(window); });
}

}  // namespace kv::test
