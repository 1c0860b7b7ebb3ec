// The map registry, areas and their hit test; see image_map.h.
#include "forms/image_map.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "access/url.h"
#include "core/preferences.h"
#include "core/str.h"
#include "document/document.h"
#include "document/image_hooks.h"
#include "layout/layout.h"
#include "layout/style_sheet.h"
#include "platform/text_codec.h"

namespace kv {
namespace {

// The numbers of COORDS: each read like atoi from the start and after each comma
// (leading blanks, a sign, digits, anything after them ignored), clamped to 32
// bits. The list is bounded by the attribute's length.
std::vector<std::int32_t> Coordinates(std::string_view coords) {
  // For example, " 10, -3x,,7" gives 10, -3, 0, 7. An empty string gives a single 0, and a
  // trailing comma adds one more 0.
  std::vector<std::int32_t> values;
  std::size_t start = 0;
  while (true) {
    std::string_view s = coords.substr(start);
    const std::size_t comma = s.find(',');
    std::string_view field = s.substr(0, comma);
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t' ||
                              field.front() == '\n' || field.front() == '\r'))
      field.remove_prefix(1);
    bool negative = false;
    if (!field.empty() && (field.front() == '-' || field.front() == '+')) {
      negative = field.front() == '-';
      field.remove_prefix(1);
    }
    std::int64_t value = 0;
    for (char c : field) {
      if (c < '0' || c > '9') break;
      // The cap stops the running value just past the 32-bit range, so no number of digits can
      // overflow 64 bits. The clamp below then brings it into int32 range.
      value = std::min<std::int64_t>(value * 10 + (c - '0'), std::int64_t{1} << 32);
    }
    if (negative) value = -value;
    values.push_back(static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max())));
    if (comma == std::string_view::npos) break;
    start += comma + 1;
  }
  return values;
}

AreaShape ShapeOf(const std::optional<std::string>& shape) {
  // A missing or empty SHAPE means a rectangle. An unknown name becomes kInvalid, which never
  // matches.
  if (!shape || shape->empty() || Str_EqualNoCase(*shape, "rect")) return AreaShape::kRect;
  if (Str_EqualNoCase(*shape, "circle")) return AreaShape::kCircle;
  // "poly" is what most pages write; the full word is the older spelling.
  if (Str_EqualNoCase(*shape, "polygon") || Str_EqualNoCase(*shape, "poly"))
    return AreaShape::kPolygon;
  if (Str_EqualNoCase(*shape, "default")) return AreaShape::kDefault;
  return AreaShape::kInvalid;
}

// Coordinates that are missing read as 0.
std::int32_t ValueAt(const std::vector<std::int32_t>& v, std::size_t i) {
  return i < v.size() ? v[i] : 0;
}

bool PolygonContains(const MapArea& a, MapPoint p) {
  // The bounding box computed in Map_ParseArea rejects far points before the edge walk.
  if (p.x < a.left || p.x > a.right || p.y < a.top || p.y > a.bottom) return false;
  bool inside = false;
  const std::size_t n = a.points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const MapPoint u = a.points[i];
    const MapPoint v = a.points[(i + 1) % n];
    // An edge counts when one end is at or below p.y and the other above it. A vertex lying
    // exactly on the line is therefore counted for only one of its two edges.
    const bool crosses = (u.y >= p.y && v.y < p.y) || (v.y >= p.y && u.y < p.y);
    if (!crosses) continue;
    // When both ends lie at or right of the point, the crossing must too, so no division is
    // needed.
    if (u.x >= p.x && v.x >= p.x) {
      inside = !inside;
      continue;
    }
    // This is the edge's x at height p.y. The `crosses` test guarantees v.y != u.y. An odd number
    // of crossings at or right of the point means the point is inside.
    const double x = u.x + (double(p.y) - u.y) * (double(v.x) - u.x) / (double(v.y) - u.y);
    if (x >= p.x) inside = !inside;
  }
  return inside;
}

// The registry: few entries (the image cache's Number), kept in insertion order.
std::vector<std::shared_ptr<MapRecord>>& Registry() {
  // A function-local static, built on first use and shared by every hook call.
  static std::vector<std::shared_ptr<MapRecord>> maps;
  return maps;
}

std::shared_ptr<MapRecord> Insert(std::string key) {
  auto& maps = Registry();
  // The bound is at least 1 even when the preference is zero or negative.
  const std::size_t bound = static_cast<std::size_t>(std::max(Prefs().image_cache_number, 1));
  if (maps.size() >= bound) {
    // The first map nobody uses makes room; with none, the registry grows.
    auto unused = std::find_if(maps.begin(), maps.end(), [](const std::shared_ptr<MapRecord>& m) {
      // A use count of 1 means only the registry holds the map. At most one map is erased per
      // insertion, so while every map is held elsewhere the registry grows past the bound.
      return m.use_count() == 1;
    });
    if (unused != maps.end()) maps.erase(unused);
  }
  auto map = std::make_shared<MapRecord>();
  map->key = std::move(key);
  maps.push_back(map);
  return map;
}

class RegistryBuilder final : public MapBuilder {
 public:
  std::shared_ptr<MapRecord> map;
  std::string base;
};

class RegistryHooks final : public MapHooks {
 public:
  std::shared_ptr<ImageMap> Use(std::string_view url) override {
    // This returns the existing record for the URL, or a new empty one with that key that a later
    // Begin on the same key refills.
    if (std::shared_ptr<MapRecord> map = Map_Find(url)) return map;
    return Insert(std::string(url));
  }

  std::unique_ptr<MapBuilder> Begin(std::string_view name, std::string_view document_url,
                                    std::string_view base_url) override {
    // The key joins the document URL (as Url_WithoutAnchor gives it), '#' and the map's name, so
    // maps of the same name in different documents stay apart.
    std::string key = std::string(Url_WithoutAnchor(document_url)) + "#" + std::string(name);
    std::shared_ptr<MapRecord> map = Map_Find(key);
    // A map that is already being built gives no builder. End and Discard take the resulting null
    // as a no-op.
    if (map && map->building) return nullptr;
    if (!map) map = Insert(std::move(key));
    // Rebuilding replaces the old areas. The state becomes MAP_READY only at End.
    map->areas.clear();
    map->building = true;
    auto builder = std::make_unique<RegistryBuilder>();
    builder->map = std::move(map);
    builder->base = std::string(base_url);
    return builder;
  }

  void AddArea(MapBuilder& b, const MapAreaAttributes& area) override {
    auto& builder = static_cast<RegistryBuilder&>(b);
    // Areas without coordinates are dropped unless their shape is default.
    if (!area.coords || area.coords->empty()) {
      // A default area needs no coordinates.
      if (ShapeOf(area.shape) != AreaShape::kDefault) return;
    }
    builder.map->areas.push_back(Map_ParseArea(area, builder.base));
  }

  void End(std::unique_ptr<MapBuilder> b) override {
    if (!b) return;
    auto& builder = static_cast<RegistryBuilder&>(*b);
    builder.map->areas.shrink_to_fit();
    builder.map->state = MAP_READY;
    builder.map->building = false;
  }

  std::optional<std::string> Lookup(const ImageMap& map, int x, int y) override {
    const auto* record = dynamic_cast<const MapRecord*>(&map);
    if (!record) return std::nullopt;
    return Map_Lookup(*record, {x, y});
  }

  // Discarding empties the map and ends the build, but leaves its state as it was.
  void Discard(std::unique_ptr<MapBuilder> b) override {
    if (!b) return;
    auto& builder = static_cast<RegistryBuilder&>(*b);
    builder.map->areas.clear();
    builder.map->building = false;
  }
};

}  // namespace

MapArea Map_ParseArea(const MapAreaAttributes& attributes, std::string_view base) {
  MapArea area;
  area.shape = ShapeOf(attributes.shape);
  const std::vector<std::int32_t> v = Coordinates(attributes.coords.value_or(std::string()));
  switch (area.shape) {
    case AreaShape::kRect:
      area.left = ValueAt(v, 0);
      area.top = ValueAt(v, 1);
      area.right = ValueAt(v, 2);
      area.bottom = ValueAt(v, 3);
      // A rectangle with a right or bottom of 0 is invalid, which includes one with too few
      // coordinates.
      if (area.right == 0 || area.bottom == 0) area.shape = AreaShape::kInvalid;
      break;
    case AreaShape::kCircle: {
      area.cx = ValueAt(v, 0);
      area.cy = ValueAt(v, 1);
      // Squaring in 64 bits keeps a 32-bit radius from overflowing. A negative radius squares to
      // the same area as a positive one.
      const std::int64_t r = ValueAt(v, 2);
      area.radius_squared = r * r;
      if (r == 0) area.shape = AreaShape::kInvalid;
      break;
    }
    case AreaShape::kPolygon: {
      // A polygon needs at least three pairs and an even count, as in "0,0,10,0,0,10".
      if (v.size() < 6 || v.size() % 2 != 0) {
        area.shape = AreaShape::kInvalid;
        break;
      }
      for (std::size_t i = 0; i < v.size(); i += 2)
        area.points.push_back({v[i], v[i + 1]});
      area.left = area.right = area.points.front().x;
      area.top = area.bottom = area.points.front().y;
      for (const MapPoint& p : area.points) {
        area.left = std::min(area.left, p.x);
        area.right = std::max(area.right, p.x);
        area.top = std::min(area.top, p.y);
        area.bottom = std::max(area.bottom, p.y);
      }
      const MapPoint first = area.points.front();
      const MapPoint last = area.points.back();
      // A closing point equal to the first is dropped, since the hit test already wraps from the
      // last point to the first. Fewer than three points left, as with "0,0,5,5,0,0", makes the
      // area invalid.
      if (first.x == last.x && first.y == last.y) area.points.pop_back();
      if (area.points.size() <= 2) area.shape = AreaShape::kInvalid;
      break;
    }
    default:
      break;
  }
  // An area with a missing or empty HREF keeps no resolved target, yet still ends a lookup when it
  // is hit.
  if (attributes.href) {
    const std::string_view href = Url_Strip(*attributes.href);
    if (!href.empty()) area.target = Url_Resolve(href, base, URL_ALL);
  }
  return area;
}

bool Map_AreaContains(const MapArea& a, MapPoint p) {
  switch (a.shape) {
    case AreaShape::kRect:
      // All four edges of a rectangle are inclusive.
      return a.left <= p.x && p.x <= a.right && a.top <= p.y && p.y <= a.bottom;
    case AreaShape::kCircle: {
      // Differences are taken in 64 bits so that far-apart points cannot overflow.
      const std::int64_t dx = std::int64_t{p.x} - a.cx;
      const std::int64_t dy = std::int64_t{p.y} - a.cy;
      return dx * dx + dy * dy <= a.radius_squared;
    }
    case AreaShape::kPolygon:
      return PolygonContains(a, p);
    case AreaShape::kDefault:
      return true;
    default:
      return false;
  }
}

std::optional<std::string> Map_Lookup(const MapRecord& map, MapPoint point) {
  // Areas are tried in document order and the first containing one decides. A default area
  // therefore catches only points the areas before it missed.
  for (const MapArea& area : map.areas)
    if (Map_AreaContains(area, point)) return area.target;
  return std::nullopt;
}

MapHooks& Map_RegistryHooks() {
  static RegistryHooks hooks;
  return hooks;
}

std::shared_ptr<MapRecord> Map_Find(std::string_view key) {
  for (const std::shared_ptr<MapRecord>& map : Registry())
    if (map->key == key) return map;
  return nullptr;
}

std::size_t Map_Count() {
  return Registry().size();
}

void Map_FreeAll() {
  // Clearing drops only the registry's references. Maps still held elsewhere stay alive.
  Registry().clear();
}

MapPoint Map_ImagePoint(const Document& d, const Element& e, int x, int y) {
  int border = 0;
  // The border applies only to linked images or client maps when a style sheet exists. For
  // example, an element with left 100 and border 2 clicked at x 110 gives an image x of 8.
  if (d.style_sheet && (e.link_flags & (LINK_IS_LINK | LINK_CLIENT_MAP)))
    border = d.style_sheet->image_border;
  return {static_cast<std::int32_t>(std::int64_t{x} - e.left - border),
          static_cast<std::int32_t>(std::int64_t{y} - e.top - border)};
}

int Map_PictureAt(const Document& d, int x, int y) {
  const int line = Layout_LineAt(d, y);
  if (line < 0) return -1;
  // Pictures sit inside their line, but a tall one reaches into its neighbours'.
  const int from = std::max(line - 1, 0);
  const int to = std::min<int>(line + 1, static_cast<int>(d.lines.size()) - 1);
  for (int l = from; l <= to; ++l) {
    const LineRecord& record = d.lines[std::size_t(l)];
    for (int i = record.first; i >= 0 && std::size_t(i) < d.elements.size();
         i = d.elements[std::size_t(i)].next) {
      const Element& e = d.elements[std::size_t(i)];
      const bool map = e.type == EL_IMAGE_SUBMIT ||
                       (e.type == EL_IMAGE && (e.link_flags & (LINK_CLIENT_MAP | LINK_SERVER_MAP)));
      if (map && e.left <= x && x < e.right && e.top <= y && y < e.bottom) return i;
      // The element chain runs past the line, so the walk stops at the line's last element.
      if (i == record.last) break;
    }
  }
  return -1;
}

MapClick Map_ClickAt(const Document& d, int index, int x, int y) {
  MapClick click;
  if (index < 0 || static_cast<std::size_t>(index) >= d.elements.size()) return click;
  const Element& e = d.elements[std::size_t(index)];
  if (e.type == EL_IMAGE_SUBMIT) {
    click.kind = MapClick::kSubmit;
    return click;
  }
  if (e.type != EL_IMAGE) return click;
  const bool client = (e.link_flags & LINK_CLIENT_MAP) != 0;
  // A server map counts only when the image has a link to send the point to.
  const bool server = (e.link_flags & LINK_SERVER_MAP) != 0 && e.link_offset >= 0;
  if (!client && !server) return click;
  const ImageRecord* image = Document_ImageOf(d, e);
  // Clicking an image that is not loaded gives kNotLoaded instead of a hit test.
  if (!image || image->Missing()) {
    click.kind = MapClick::kNotLoaded;
    return click;
  }
  const MapPoint p = Map_ImagePoint(d, e, x, y);
  // When both flags are set, the client map decides and the server map is not used.
  if (client) {
    const auto* map = dynamic_cast<const MapRecord*>(Document_MapOf(d, e));
    // Without a map record, the click keeps its default kind.
    if (!map) return click;
    if (std::optional<std::string> target = Map_Lookup(*map, p)) {
      click.kind = MapClick::kLoad;
      click.url = std::move(*target);
    }
    return click;
  }
  click.kind = MapClick::kLoad;
  // A server map sends the link with "?x,y" appended, for example "/cgi/map?8,15".
  click.url =
      std::string(Document_Link(d, e)) + "?" + std::to_string(p.x) + "," + std::to_string(p.y);
  return click;
}

std::string Map_NotLoadedText() {
  if (Prefs().use_japanese_dlgmsg) {
    // The Japanese text is converted once. The language is chosen again on each call.
    static const std::string japanese = platform::Sjis(
        "このイメージではクリックした場所に応じて異なる動作をします. "
        "まず右クリックしてイメージをロードしてください.");
    return japanese;
  }
  return "Clicking on this picture does different things depending on where you click.  You must "
         "first load the image by clicking on it with the right mouse button.";
}

}  // namespace kv
