// The engine's seams filled; see engine_setup.h.
#include "engine_setup.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "access/browser_window.h"
#include "access/chunk_receive.h"
#include "access/converter.h"
#include "access/disk_cache.h"
#include "access/file_type.h"
#include "access/load_hooks.h"
#include "access/present.h"
#include "access/protocol.h"
#include "access/window_frame.h"
#include "access/window_title.h"
#include "core/async.h"
#include "core/error.h"
#include "core/home_page.h"
#include "core/messages.h"
#include "core/preferences_file.h"
#include "core/startup.h"
#include "dde/automation.h"
#include "document/history_hooks.h"
#include "document/jconv_output.h"
#include "document/view_hooks.h"
#include "document/window_store.h"
#include "forms/forms.h"
#include "forms/image_map.h"
#include "image_view_events.h"
#include "images/images.h"
#include "ipc/ipc.h"
#include "layout/layout_install.h"
#include "navigation/navigation_setup.h"
#include "navigation/window_history.h"
#include "net/connection.h"
#include "net/socket_table.h"
#include "platform/install_layout.h"
#include "protocols/http_load.h"
#include "protocols/proxy_launch.h"

namespace kv {

namespace {

// The loading code's calls into later subsystems. The histories are the ones the
// document model records into, so both record in one place.
class BrowserLoadHooks final : public LoadHooks {
 public:
  void ForgetImages(BrowserWindow*, Document& document) override { Image_ResetDocument(document); }
  void StartImageThread(BrowserWindow* window, Document& document) override {
    Map_StartFetches(window, document);
    Image_StartLoader(window, document, !Prefs().display_inline_images);
  }
  void LoadOneImage(BrowserWindow* window, Document& document, int element) override {
    Image_LoadOne(window, document, element);
  }
  bool PushImageLoader(BrowserWindow* window, Document& document, bool local_only) override {
    // Maps other files define load beside the pictures, each in a thread of its own.
    Map_StartFetches(window, document);
    return Image_PushLoader(window, document, local_only);
  }
  void RecordWindowHistory(BrowserWindow* window, std::string_view url) override {
    History_Hooks().RecordInWindow(window, url);
  }
  void RecordGlobalHistory(std::string_view url, std::optional<std::string_view> title) override {
    HistoryHooks& history = History_Hooks();
    history.RecordVisit(url, title, history.Now());
  }
  void LoadEnded(BrowserWindow* window) override { WindowHistory_LoadEnded(window); }
  // The ends of loads and windows, for the programs that drive the browser.
  void AutomationReply(BrowserWindow* window, int outcome) override {
    Dde_LoadFinished(window, outcome);
  }
  void UrlEcho(BrowserWindow* window) override { Dde_UrlEcho(window); }
  void WindowClosing(BrowserWindow* window) override { Dde_WindowClosing(window); }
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
    // Back and Forward put a position back: the view shows it (clamped to the
    // document's limits by the redraw's layout).
    if (window->frame) window->frame->RedrawView();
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

// The proxy server this program started for itself, stopped at the end.
ProxyLaunch& OwnProxy() {
  static ProxyLaunch launch;
  return launch;
}

// The proxy server programs to try: the one $KESTRAVON_PROXY names, else the one
// of this program's installation or build tree.
std::vector<std::string> ProxyPrograms() {
  if (const char* named = std::getenv("KESTRAVON_PROXY"); named && *named) return {named};
  return ProxyServer_Candidates(platform::OwnProgramDirectory());
}

bool BindSockets() {
  const CommandLine& line = Startup_State().command_line;
  Net_Bind(line.direct_network ? 1 : 0, line.dde_proxy ? 1 : 0);
  // Local files still load without a network.
  if (line.direct_network && !Net_IsAvailable()) Error_Report(nullptr, kMsgNetworkInit);
  return true;
}

// The proxy server is found or started by the first network load, not at
// start-up: a local file (and a dump of one) needs no network, and a program that
// never goes to the network never starts a server. Tried once a run; a server
// that could not be started has been reported, and the loads then fail as without
// a network. The end of the run (the socket library's shut-down step) arms it
// again, so that a second run in one process, as tests make, has a server too.
bool proxy_tried = false;

void EnsureProxyServer() {
  if (proxy_tried) return;
  proxy_tried = true;
  if (Net_IsProxyMode() && Net_IsAvailable())
    OwnProxy() = ProxyServer_Ensure(Prefs().dde_proxy_server, ProxyPrograms());
}

// The http protocol: every network document goes through the proxy server.
int HttpThroughProxy(BrowserWindow* window, int state, FrameDataPtr& data) {
  if (state == STATE_INIT) EnsureProxyServer();
  return Http_Load(window, state, data);
}

}  // namespace

void Browser_InstallEngine() {
  static BrowserLoadHooks load_hooks;
  static BrowserViewHooks view_hooks;
  Load_SetHooks(&load_hooks);
  View_SetHooks(&view_hooks);
  WindowStore_Install();
  Layout_Install();
  Images_Install();
  ImageViewEvents_Install();
  Forms_Install();
  Startup_SetShutdownStep(ShutdownStep::kImageCache, [] {
    Image_FreeAll();
    Map_FreeAll();
  });
  Navigation_Install();
  Preferences_SetFileTypeSections(
      {FileType_InitDefaults, FileType_Load, [] { FileType_Save(); }, FileType_FreeAll});
  Format_SetBuiltinConstructor(BuiltinConverter::kPresent, Present_Create);
  // The code asked for is always the program's Form_Kanji_Code setting.
  HomePage_SetKanjiUrlEncoder(
      [](std::string_view sjis, FormKanjiCode) { return Jconv_Link(sjis, Jconv_FormCode()); });
  Chunk_SetReceiveStep(ReceiveSome_Push);
  Protocol_SetClient(BuiltinProtocol::kHttp, HttpThroughProxy);
  // The read-only disk caches: read at start-up when enabled, asked before any scheme.
  Startup_SetInitStep(InitStep::kDiskCache, DiskCache_Init);
  Startup_SetShutdownStep(ShutdownStep::kDiskCache, DiskCache_Free);
  Protocol_SetDiskCacheLookup(DiskCache_Lookup);
  Startup_SetInitStep(InitStep::kSocketLibrary, BindSockets);
  Startup_SetShutdownStep(ShutdownStep::kSocketLibrary, [] {
    Net_Unbind();
    Ipc_DisconnectAll();
    ProxyServer_Stop(OwnProxy());
    proxy_tried = false;
  });
}

}  // namespace kv
