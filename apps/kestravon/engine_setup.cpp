// The engine's seams filled; see engine_setup.h.
#include "engine_setup.h"

#include "access/browser_window.h"
#include "access/chunk_receive.h"
#include "access/converter.h"
#include "access/file_type.h"
#include "access/load_hooks.h"
#include "access/present.h"
#include "access/window_frame.h"
#include "access/window_title.h"
#include "core/error.h"
#include "core/home_page.h"
#include "core/preferences_file.h"
#include "core/startup.h"
#include "document/history_hooks.h"
#include "document/jconv_output.h"
#include "document/view_hooks.h"
#include "document/window_store.h"
#include "ipc/ipc.h"
#include "net/connection.h"
#include "net/socket_table.h"

namespace kv {

namespace {

// One receive of the connection layer, for the readers of input chunks.
bool PushReceive(int socket, std::span<char> buffer, int* result) {
  auto request = std::make_unique<ReceiveSomeRequest>();
  request->socket = socket;
  request->buffer = buffer.data();
  request->size = buffer.size();
  request->result = result;
  return Async_PushFrame(ReceiveSome, std::move(request)) != nullptr;
}

// The loading code's calls into later subsystems. The histories are the ones the
// document model records into, so both record in one place.
class BrowserLoadHooks final : public LoadHooks {
 public:
  void RecordWindowHistory(BrowserWindow* window, std::string_view url) override {
    History_Hooks().RecordInWindow(window, url);
  }
  void RecordGlobalHistory(std::string_view url, std::optional<std::string_view> title) override {
    HistoryHooks& history = History_Hooks();
    history.RecordVisit(url, title, history.Now());
  }
};

// The document model's calls to the view: the scroll position is the window
// record's, scrolling and the title go to the window's frame.
class BrowserViewHooks final : public ViewHooks {
 public:
  ScrollPosition Scroll(BrowserWindow* window) override {
    if (!Window_Exists(window)) return {};
    return {window->scroll_x, window->scroll_y};
  }
  void SetScroll(BrowserWindow* window, ScrollPosition position) override {
    if (!Window_Exists(window)) return;
    window->scroll_x = position.x;
    window->scroll_y = position.y;
  }
  bool ScrollToElement(BrowserWindow* window, Document& document, int element) override {
    if (!Window_Exists(window) || !window->frame) return false;
    window->frame->ScrollToElement(document, element);
    return true;
  }
  void RefreshTitle(BrowserWindow* window, const Document&) override {
    if (Window_Exists(window)) Window_SetTitle(window);
  }
};

bool BindSockets() {
  const CommandLine& line = Startup_State().command_line;
  Net_Bind(line.direct_network ? 1 : 0, line.dde_proxy ? 1 : 0);
  // Local files still load without a network.
  if (line.direct_network && !Net_IsAvailable()) Error_Report(nullptr, kErrorNetworkInit);
  return true;
}

}  // namespace

void Browser_InstallEngine() {
  static BrowserLoadHooks load_hooks;
  static BrowserViewHooks view_hooks;
  Load_SetHooks(&load_hooks);
  View_SetHooks(&view_hooks);
  WindowStore_Install();
  Preferences_SetFileTypeSections(
      {FileType_InitDefaults, FileType_Load, [] { FileType_Save(); }, FileType_FreeAll});
  Format_SetBuiltinConstructor(BuiltinConverter::kPresent, Present_Create);
  // The code asked for is always the program's Form_Kanji_Code setting.
  HomePage_SetKanjiUrlEncoder(
      [](std::string_view sjis, FormKanjiCode) { return Jconv_Link(sjis, Jconv_FormCode()); });
  Chunk_SetReceiveStep(PushReceive);
  Startup_SetInitStep(InitStep::kSocketLibrary, BindSockets);
  Startup_SetShutdownStep(ShutdownStep::kSocketLibrary, [] {
    Net_Unbind();
    Ipc_DisconnectAll();
  });
}

}  // namespace kv
