// Loading URLs into windows; see window_load.h.
#include "access/window_load.h"

#include "access/browser_window.h"
#include "access/load_hooks.h"
#include "access/load_run.h"
#include "access/url.h"
#include "access/url_record.h"
#include "access/window_frame.h"
#include "access/window_title.h"
#include "core/dbcs.h"
#include "core/error.h"
#include "core/message_format.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/str.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

constexpr std::size_t kStatusTextMax = 1024;

// How a main load starts: what Window_LoadUrl was asked, and for a load that a
// redirect started, how many redirects led to it.
struct MainLoadParams {
  LoadUrlOptions options;
  int redirects = 0;
};

struct MainLoad : FrameData {
  std::unique_ptr<UrlRecord> url;
  MainLoadParams params;
  LoadRequest* request = nullptr;
  Document* shown_before = nullptr;
  std::string fetched;  // the address this load fetches
  int result = 0;
  bool status_pushed = false;
};

enum MainLoadState { kLoading = 1, kImages = 2 };

std::string StatusText(std::string_view english, std::string_view japanese_utf8,
                       std::string_view address) {
  std::string text =
      Prefs().use_japanese_menu ? platform::Sjis(japanese_utf8) : std::string(english);
  text += Url_ForDisplay(address);
  text.resize(Dbcs_FitLength(text, kStatusTextMax));
  return text;
}

// The URL as asked for, with its anchor: what the histories record.
std::string RequestedUrl(const UrlRecord& url) {
  return url.anchor ? url.current + "#" + *url.anchor : url.current;
}

void RefreshCommands(BrowserWindow* window) {
  if (window->frame) window->frame->RefreshCommands();
}

// Scrolls to the element the URL's anchor names (the top when none does); without
// an anchor, to the document's remembered top when `or_top` asks for it.
void JumpToAnchor(BrowserWindow* window, Document& document, const UrlRecord& url, bool or_top) {
  if (!window->frame) return;
  DocumentStore& store = Window_Documents(window);
  if (url.anchor) {
    int element = store.FindName(document, *url.anchor);
    window->frame->ScrollToElement(document, element < 0 ? 0 : element);
  } else if (or_top) {
    window->frame->ScrollToElement(document, store.TopElement(document));
  }
}

// The missing pictures of a document shown from the cache load in a thread of
// their own; a new load stopped any that were loading.
void StartImages(BrowserWindow* window, Document& document) {
  if (Prefs().display_inline_images && Window_Documents(window).ImagesPending(document)) {
    Load_Hooks().StartImageThread(window, document);
  }
}

// A load that starts no thread ends at once: the commands, the automation reply
// (so the client is answered now rather than by whatever load comes next), the echo.
void EndAtOnce(BrowserWindow* window, int outcome) {
  RefreshCommands(window);
  LoadHooks& hooks = Load_Hooks();
  if (window->automation_request != 0) hooks.AutomationReply(window, outcome);
  hooks.UrlEcho(window);
}

// The end of every finishing state of a main load: the same, then the hook of a
// main load's end.
void EndLoad(BrowserWindow* window, int outcome) {
  EndAtOnce(window, outcome);
  Load_Hooks().LoadEnded(window);
}

void ShowCached(BrowserWindow* window, Document& document, const UrlRecord& url,
                const MainLoadParams& params) {
  DocumentStore& store = Window_Documents(window);
  LoadHooks& hooks = Load_Hooks();
  if (&document == store.Current()) {
    JumpToAnchor(window, document, url, false);
    StartImages(window, document);
    EndAtOnce(window, 1);
    return;
  }
  store.MoveToEnd(document, url.current);
  store.Show(document);
  store.MarkVisited(document);
  if (params.options.reload_images) hooks.ForgetImages(window, document);
  Window_SetTitle(window);
  if (window->frame) window->frame->LayOut(document);
  JumpToAnchor(window, document, url, true);
  if (params.options.record) {
    std::string requested = RequestedUrl(url);
    hooks.RecordWindowHistory(window, requested);
    std::optional<std::string> title = store.Title(document);
    if (!params.options.private_url && !store.UrlIsPrivate(document))
      hooks.RecordGlobalHistory(requested,
                                title ? std::optional<std::string_view>(*title) : std::nullopt);
  }
  StartImages(window, document);
  if (window->frame) window->frame->RefreshFrame();
  EndAtOnce(window, 1);
}

int MainLoadStep(BrowserWindow* window, int state, FrameDataPtr& data);

// Steps 5 to 8 of a load: a cached document, a viewer window that shows the URL
// already, or a main load thread.
void StartLoad(BrowserWindow* window, std::unique_ptr<UrlRecord> url, MainLoadParams params) {
  DocumentStore& store = Window_Documents(window);
  Document* cached = store.Find(url->current);
  // A reload takes nothing from the cache, and a document that never completed is
  // never shown again.
  if (cached && (params.options.reload || !store.IsComplete(*cached))) {
    if (params.options.reload_images) Load_Hooks().ForgetImages(window, *cached);
    store.Drop(*cached);
    cached = nullptr;
  }
  if (cached) {
    ShowCached(window, *cached, *url, params);
    return;
  }
  if (!params.options.reload && Load_Hooks().ShowExistingViewer(url->current)) {
    EndAtOnce(window, 0);  // shown, but by the viewer window: this window shows nothing new
    return;
  }
  auto load = std::make_unique<MainLoad>();
  load->url = std::move(url);
  load->params = std::move(params);
  Async_CreateThread(MainLoadStep, std::move(load), window);
}

void PopStatus(BrowserWindow* window, MainLoad& d) {
  if (!d.status_pushed) return;
  d.status_pushed = false;
  Status_Pop(window);
}

void FreeUrl(MainLoad& d) {
  if (d.request && d.request->url == d.url.get()) d.request->url = nullptr;
  d.url.reset();
}

int Begin(BrowserWindow* window, MainLoad& d) {
  Status_Push(window, 3, StatusText("Accessing URL: ", "URLにアクセス中: ", d.url->current));
  d.status_pushed = true;
  window->loading = true;
  LoadUrlOptions& options = d.params.options;
  LoadRequest* request = nullptr;
  if (options.is_post) {
    request = window->form_post.get();
    request->method = kMethodPost;
    request->post_data = std::move(options.post_data);
    // What is sent keeps its own type, whatever the last response was.
    request->post_type = Format_Atom(kFormPostType);
  } else {
    request = window->presentation.get();
  }
  LoadRequest_ResetForLoad(*request);
  if (d.params.redirects == 0) {
    // A redirect still saves where its first load was asked to.
    request->save = options.save_path.has_value();
    request->save_path = options.save_path.value_or(std::string());
  }
  request->url = d.url.get();
  request->referer = options.referer;
  if (options.record) request->flags |= kLoadRecordHistory;
  if (options.private_url) request->flags |= kLoadPrivateUrl;
  request->reload = options.reload;
  d.request = request;
  d.shown_before = Window_Documents(window).Current();
  d.fetched = d.url->current;
  Async_PushFrame(Load_Run, std::make_unique<LoadData>(request, &d.result));
  return kLoading;
}

int Failed(BrowserWindow* window, MainLoad& d) {
  if (d.result == kLoadNoStream && !(d.request->flags & kLoadQuiet)) {
    // Nothing here shows this type: say which type it is rather than that the
    // load failed.
    const bool japanese = Prefs().use_japanese_dlgmsg;
    std::string text = Message_Format(
        japanese
            ? platform::Sjis("'{1}' は {2} 型のドキュメントで、表示できるテキストがありません.")
            : std::string("'{1}' is a document of type {2} and has no text to show."),
        {Url_ForDisplay(d.url->current), std::string(Format_Name(d.request->content_type))});
    Error_Report(window, kMsgText, text);
  } else if (!(d.request->flags & kLoadQuiet) && d.result != kLoadFailedReported) {
    // For an automation client the report shows nothing; it gives the failure its
    // code when nothing reported one before, so the client never takes it for success.
    Error_Report(window, kMsgLoadFailed, Url_ForDisplay(d.url->current));
  }
  window->loading = false;
  PopStatus(window, d);
  FreeUrl(d);
  EndLoad(window, 0);
  return STATE_DONE;
}

int Moved(BrowserWindow* window, MainLoad& d) {
  if (d.params.redirects >= kMaxRedirects || d.url->current == d.fetched) {
    return Failed(window, d);
  }
  if (!d.params.options.private_url) Load_Hooks().RecordGlobalHistory(d.fetched, "Document moved");
  MainLoadParams next;
  next.options.record = d.params.options.record;
  next.options.reload = d.params.options.reload;
  next.options.reload_images = d.params.options.reload_images;
  next.options.referer = d.params.options.referer;
  next.options.private_url = d.params.options.private_url;
  next.redirects = d.params.redirects + 1;
  d.request->url = nullptr;
  StartLoad(window, std::move(d.url), std::move(next));
  window->loading = false;
  PopStatus(window, d);
  EndLoad(window, 1);
  return STATE_DONE;
}

int Loaded(BrowserWindow* window, MainLoad& d) {
  DocumentStore& store = Window_Documents(window);
  Document* shown = store.Current();
  bool fresh = shown != nullptr && shown != d.shown_before;
  WindowFrame* frame = window->frame;
  if (fresh) {
    if (d.params.options.reload_images) Load_Hooks().ForgetImages(window, *shown);
    if (frame) frame->ShowFormControls(*shown);
  }
  window->loading = false;
  if (frame && fresh) {
    Window_SetTitle(window);
    if (Window_Count() == 1 && !d.shown_before && Prefs().init_refresh_doc) {
      store.MarkVisited(*shown);
      frame->RedrawView();
    } else {
      frame->LayOut(*shown);
    }
    // With inline images off, local pictures still load.
    Load_Hooks().PushImageLoader(window, *shown, !Prefs().display_inline_images);
    return kImages;
  }
  PopStatus(window, d);
  FreeUrl(d);
  EndLoad(window, 0);
  return STATE_DONE;
}

int Aborted(BrowserWindow* window, MainLoad& d) {
  DocumentStore& store = Window_Documents(window);
  if (Document* shown = store.Current(); shown && window->frame) {
    window->frame->LayOutIfNeeded(*shown);
    window->frame->ShowFormControls(*shown);
  }
  PopStatus(window, d);
  if (d.request) d.request->post_data.reset();
  FreeUrl(d);
  window->loading = false;
  EndLoad(window, 1);
  return STATE_DONE;
}

int MainLoadStep(BrowserWindow* window, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<MainLoad>(data);
  if (state == STATE_ABORT || (state == STATE_INIT && Load_ThreadIsEnding())) {
    return Aborted(window, d);
  }
  if (state == STATE_INIT) return Begin(window, d);

  if (state == kImages) {
    if (Document* shown = Window_Documents(window).Current(); shown && window->frame) {
      window->frame->LayOutIfNeeded(*shown);
    }
    PopStatus(window, d);
    FreeUrl(d);
    EndLoad(window, 1);
    return STATE_DONE;
  }

  LoadRequest& request = *d.request;
  request.local_file.reset();
  request.referer.reset();
  request.flags &= ~kLoadRecordHistory;
  Status_SetText(window, -1, "");
  request.post_data.reset();
  window->last_load_result = d.result;
  switch (d.result) {
    case kLoadMoved:
      return Moved(window, d);
    case kLoadHandled:
      return Loaded(window, d);
    default:
      return Failed(window, d);
  }
}

// Downloads.
struct Download : FrameData {
  std::string address;
  std::optional<std::string> referer;
  std::unique_ptr<UrlRecord> url;
  std::unique_ptr<LoadRequest> request;
  int result = 0;
  bool status_pushed = false;
};

int EndDownload(BrowserWindow* window, Download& d) {
  if (d.status_pushed) Status_Pop(window);
  d.status_pushed = false;
  d.request.reset();
  d.url.reset();
  RefreshCommands(window);
  LoadHooks& hooks = Load_Hooks();
  if (window->automation_request != 0) hooks.AutomationReply(window, 0);
  hooks.UrlEcho(window);
  return STATE_DONE;
}

int DownloadStep(BrowserWindow* window, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<Download>(data);
  if (state == STATE_ABORT || (state == STATE_INIT && Load_ThreadIsEnding())) {
    return EndDownload(window, d);
  }
  if (state == STATE_INIT) {
    d.url = UrlRecord_New(d.address);
    d.request = LoadRequest_New();
    d.request->wanted_output = Format_Atom(kFormatUnknown);
    d.request->url = d.url.get();
    d.request->referer = d.referer;
    d.request->flags = kLoadRawBytes;
    Status_Push(window, 3, StatusText("Downloading: ", "ダウンロード中: ", d.address));
    d.status_pushed = true;
    Load_PushFollowingRedirects(d.request.get(), &d.result);
    return 1;
  }
  if (d.result == 0) Error_Report(window, kMsgLoadFailed, Url_ForDisplay(d.address));
  return EndDownload(window, d);
}

}  // namespace

int Window_LoadUrl(BrowserWindow* window, std::string_view url, LoadUrlOptions options) {
  if (!Window_Exists(window)) return -1;
  std::string address;
  if (url.starts_with('#')) {
    // An anchor alone names a place in the document shown.
    DocumentStore& store = Window_Documents(window);
    if (Document* shown = store.Current()) address = store.Url(*shown) + std::string(url);
  } else {
    address.assign(url);
  }
  if (address.empty()) {
    Error_Report(window, kMsgNoUrl);
    RefreshCommands(window);
    if (window->automation_request != 0) Load_Hooks().AutomationReply(window, 0);
    return -1;
  }
  // A new load always stops what the window was loading.
  Async_DestroyWindowThreads(window);
  Url_Normalise(address);
  MainLoadParams params;
  params.options = std::move(options);
  StartLoad(window, UrlRecord_New(address), std::move(params));
  return 0;
}

void Window_DownloadUrl(BrowserWindow* window, std::string_view url,
                        std::optional<std::string> referer) {
  if (!Window_Exists(window)) return;
  if (url.empty()) {
    Error_Report(window, kMsgNoUrl);
    return;
  }
  if (Str_StartsWithNoCase(url, "news:")) {
    static const std::string refused = platform::Sjis("サポートしていません.");
    Error_Report(window, kMsgText, refused);
    return;
  }
  auto download = std::make_unique<Download>();
  download->address.assign(url);
  Url_Normalise(download->address);
  download->referer = std::move(referer);
  Async_CreateThread(DownloadStep, std::move(download), window);
}

}  // namespace kv
