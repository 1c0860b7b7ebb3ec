// The "HTMLToMap" reader: a structured target that files the MAP elements of a
// fetched HTML file into the map registry, and nothing else of it.
#include "forms/map_reader.h"

#include "access/load_request.h"
#include "access/url.h"
#include "access/url_record.h"
#include "core/async.h"
#include "document/sgml_stream.h"
#include "document/structured_stream.h"
#include "document/tag_table.h"
#include "forms/image_map.h"

#include <unordered_map>

namespace kv {
namespace {

// The URL each fetch thread asked for: its maps are filed under it, also when the
// file came from where a redirect led.
std::unordered_map<int, std::string>& Asked() {
  // All fetch threads share this map, keyed by thread id. The fetch sets an entry before its load
  // and erases it in End.
  static std::unordered_map<int, std::string> asked;
  return asked;
}

struct MapTarget : StructuredStream {
  std::string url;   // the file's URL, without its fragment
  std::string base;  // BASE HREF, else the URL
  std::unique_ptr<MapBuilder> builder;
};

// Valid because the only targets using kMapReader are the MapTargets made by MapReader_New.
MapTarget& Of(StructuredStream* target) {
  return static_cast<MapTarget&>(*target);
}

const std::string* Attribute(int tag, const TagAttributes& attributes, std::string_view name) {
  const int index =
      TagInfo_FindAttribute(TagTable_Html().tags[static_cast<std::size_t>(tag)], name);
  return attributes.Value(index);
}

// Moving the builder out leaves it empty, so a map whose MAP is closed and whose file is then
// finished is filed once.
void EndMap(MapTarget& t) {
  if (t.builder) Map_RegistryHooks().End(std::move(t.builder));
}

void BeginElement(StructuredStream* target, int tag, const TagAttributes& attributes) {
  MapTarget& t = Of(target);
  // BASE changes the base only of maps begun after it.
  if (tag == HTML_BASE) {
    if (const std::string* href = Attribute(tag, attributes, "HREF"))
      t.base = std::string(Url_Strip(*href));
  } else if (tag == HTML_MAP) {
    // A MAP still open is filed first. A MAP without NAME gets no builder, so its AREAs are
    // ignored.
    EndMap(t);
    if (const std::string* name = Attribute(tag, attributes, "NAME"))
      t.builder = Map_RegistryHooks().Begin(*name, t.url, t.base);
  } else if (tag == HTML_AREA && t.builder) {
    MapAreaAttributes area;
    auto copy = [&](std::string_view name) -> std::optional<std::string> {
      if (const std::string* value = Attribute(tag, attributes, name)) return *value;
      return std::nullopt;
    };
    area.shape = copy("SHAPE");
    area.coords = copy("COORDS");
    area.href = copy("HREF");
    // NOHREF counts by its presence alone; its value is not read.
    area.nohref = Attribute(tag, attributes, "NOHREF") != nullptr;
    Map_RegistryHooks().AddArea(*t.builder, area);
  }
}

void CloseElement(StructuredStream* target, int tag) {
  if (tag == HTML_MAP) EndMap(Of(target));
}

// The target was made with new in MapReader_New. Finish files any open map and then deletes the
// target.
void Finish(StructuredStream* target) {
  MapTarget* t = &Of(target);
  EndMap(*t);
  delete t;
}

// An aborted load files no half-read map: its builder is discarded.
void Abort(StructuredStream* target, int) {
  MapTarget* t = &Of(target);
  if (t->builder) Map_RegistryHooks().Discard(std::move(t->builder));
  delete t;
}

// Characters, text and entities play no part in maps.
void Ignore(StructuredStream*, char) {}
void IgnoreText(StructuredStream*, std::string_view) {}
void IgnoreEntity(StructuredStream*, int) {}

constexpr StructuredStreamClass kMapReader = {
    "HTMLToMap",  Finish,       Abort,        Ignore,  IgnoreText, IgnoreText,
    BeginElement, CloseElement, IgnoreEntity, nullptr, nullptr,
};

}  // namespace

void MapReader_SetAskedUrl(int thread, std::optional<std::string> url) {
  if (url)
    Asked()[thread] = std::move(*url);
  else
    Asked().erase(thread);
}

StreamPtr MapReader_New(BrowserWindow* window, LoadRequest* request, ConverterParameter*,
                        FormatAtom, FormatAtom, StreamPtr) {
  auto* target = new MapTarget;
  target->isa = &kMapReader;
  const AsyncThread* thread = Async_CurrentThread();
  // Outside a thread, or when the thread asked for no URL, the request's current URL is used.
  auto asked = thread ? Asked().find(thread->id) : Asked().end();
  if (asked != Asked().end())
    target->url = asked->second;
  else if (request->url)
    target->url = request->url->current;
  // The fragment is dropped so maps are keyed by file: a.html#x files under a.html. BASE may later
  // replace the base.
  target->url = std::string(Url_WithoutAnchor(target->url));
  target->base = target->url;
  // The SGML stream parses the HTML and calls the class functions above on the target.
  return SGML_NewStream(window, target, *request);
}

}  // namespace kv
