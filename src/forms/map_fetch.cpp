// Fetching maps that another file defines; see image_map.h.
#include "access/browser_window.h"
#include "access/format.h"
#include "access/load_request.h"
#include "access/load_run.h"
#include "access/url.h"
#include "access/url_record.h"
#include "core/async.h"
#include "core/preferences.h"
#include "core/status.h"
#include "core/str.h"
#include "document/document.h"
#include "forms/forms.h"
#include "forms/image_map.h"
#include "forms/map_reader.h"
#include "platform/text_codec.h"

namespace kv {
namespace {

// Fetches the file a client-side map comes from when no file has defined it yet, one async thread
// per map, and leaves the filing of its MAP elements to the map reader. Map_StartFetches hands
// FetchMap a shared reference to each pending record. FetchMap's first call records the asked URL
// for the reader, shows a status line and pushes a quiet load whose output is the map format. Its
// next call, or an abort, runs End, which undoes both and turns a map still pending into a failed
// one.
constexpr std::size_t kStatusMax = 512;

// The shared pointer keeps the record alive while the load runs. status_pushed lets End pop the
// status line only if it was pushed.
struct FetchData : FrameData {
  std::shared_ptr<MapRecord> map;
  std::optional<std::string> referer;
  std::unique_ptr<UrlRecord> url;
  std::unique_ptr<LoadRequest> request;
  bool status_pushed = false;
  int result = 0;
};

enum FetchState { kLoaded = 1 };

std::string StatusText(std::string_view url) {
  std::string text;
  if (Prefs().use_japanese_menu) {
    static const std::string tail = platform::Sjis("からマップをロードします.");
    text = std::string(url) + tail;
  } else {
    text = "Loading maps from " + std::string(url);
  }
  if (text.size() > kStatusMax) text.resize(kStatusMax);
  return text;
}

void End(BrowserWindow* window, FetchData& d) {
  if (d.status_pushed) Status_Pop(window);
  d.status_pushed = false;
  if (const AsyncThread* thread = Async_CurrentThread())
    MapReader_SetAskedUrl(thread->id, std::nullopt);
  // The file had no map of that name, or it could not be read.
  if (d.map->state == MAP_PENDING) d.map->state = MAP_FAILED;
  d.request.reset();
  d.url.reset();
}

int FetchMap(BrowserWindow* window, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<FetchData>(data);
  // An abort, or a thread told to end before it began, tidies up without loading.
  if (state == STATE_ABORT || (state == STATE_INIT && Load_ThreadIsEnding())) {
    End(window, d);
    return STATE_DONE;
  }
  // Any later call means the pushed load has come back, whatever its result.
  if (state != STATE_INIT) {
    End(window, d);
    return STATE_DONE;
  }
  const std::string file(Url_WithoutAnchor(d.map->key));
  // A refused scheme fails the map here. Nothing was pushed, so End is not needed.
  if (!Map_FetchAllowed(file)) {
    d.map->state = MAP_FAILED;
    return STATE_DONE;
  }
  d.url = UrlRecord_New(file);
  d.request = LoadRequest_New();
  d.request->wanted_output = Format_Atom(kFormatMap);
  d.request->url = d.url.get();
  d.request->referer = d.referer;
  // A map file that fails says nothing: the picture's clicks then do nothing.
  d.request->flags |= kLoadQuiet;
  if (const AsyncThread* thread = Async_CurrentThread()) MapReader_SetAskedUrl(thread->id, file);
  Status_Push(window, 3, StatusText(Url_ForDisplay(file)));
  d.status_pushed = true;
  Load_PushFollowingRedirects(d.request.get(), &d.result);
  return kLoaded;
}

}  // namespace

bool Map_FetchAllowed(std::string_view url) {
  const UrlParts parts = Url_Split(url);
  if (!parts.access) return false;
  for (std::string_view scheme : {"http", "file", "ftp", "gopher"})
    if (Str_EqualNoCase(*parts.access, scheme)) return true;
  return false;
}

void Map_StartFetches(BrowserWindow* window, const Document& document) {
  for (const Element& e : document.elements) {
    if (e.type != EL_IMAGE || !(e.link_flags & LINK_CLIENT_MAP)) continue;
    auto* raw = dynamic_cast<MapRecord*>(Document_MapOf(document, e));
    // Skips records that are already settled, were fetched once already, or are still being built.
    if (!raw || raw->state != MAP_PENDING || raw->fetch_started || raw->building) continue;
    // The thread gets the registry's shared pointer, not the raw one, and a key the registry no
    // longer holds is skipped. fetch_started is set before the thread starts, so another picture
    // using the same map does not start a second fetch.
    std::shared_ptr<MapRecord> map = Map_Find(raw->key);
    if (!map) continue;
    map->fetch_started = true;
    auto fetch = std::make_unique<FetchData>();
    fetch->map = std::move(map);
    fetch->referer = Form_RefererOf(document);
    Async_CreateThread(FetchMap, std::move(fetch), window);
  }
}

}  // namespace kv
