// Client-side image maps: the program-wide registry of maps keyed by the URL of
// the file that defines them, '#' and the map's name; their areas; the hit test;
// and what a click on a map picture (client- or server-side) goes to.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/map_hooks.h"

namespace kv {

class Document;
struct BrowserWindow;
struct Element;

enum MapState : int { MAP_READY = 0, MAP_FAILED = 2, MAP_PENDING = 4 };

// A point in a picture, from its top-left pixel inside the link border.
struct MapPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

enum class AreaShape { kInvalid, kRect, kCircle, kPolygon, kDefault };

struct MapArea {
  AreaShape shape = AreaShape::kInvalid;
  // Rectangles, and the bounding box of polygons.
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  // Circles: the centre and the square of the radius (64 bits: any radius fits).
  std::int32_t cx = 0, cy = 0;
  std::int64_t radius_squared = 0;
  std::vector<MapPoint> points;       // polygons
  std::optional<std::string> target;  // absolute; none for an area without HREF
};

class MapRecord final : public ImageMap {
 public:
  std::string key;
  MapState state = MAP_PENDING;
  std::vector<MapArea> areas;
  bool building = false;
  bool fetch_started = false;  // a map is fetched once, whatever comes of it
};

// The area of `attributes` with its target resolved against `base`.
MapArea Map_ParseArea(const MapAreaAttributes& attributes, std::string_view base);
// Whether the area holds the point.
bool Map_AreaContains(const MapArea& area, MapPoint point);
// The target of the first area (in the order defined) that holds the point; none
// when no area does or that area has no target.
std::optional<std::string> Map_Lookup(const MapRecord& map, MapPoint point);

// The registry (MapHooks for the builder and the map reader).
MapHooks& Map_RegistryHooks();
std::shared_ptr<MapRecord> Map_Find(std::string_view key);
std::size_t Map_Count();
// At exit and between tests.
void Map_FreeAll();

// Fetches every map of `document` that no file has defined yet, each in a thread
// of `window`. Only the document protocols (http, file, ftp, gopher) are asked; a
// map under any other URL fails at once.
void Map_StartFetches(BrowserWindow* window, const Document& document);
// Whether `url` names a file a map may be fetched from.
bool Map_FetchAllowed(std::string_view url);

// The point of a picture element under document point (x, y).
MapPoint Map_ImagePoint(const Document& document, const Element& element, int x, int y);

// The map picture or image button under document point (x, y), or -1.
int Map_PictureAt(const Document& document, int x, int y);

// What a click on picture `element` at document point (x, y) does.
struct MapClick {
  enum Kind {
    kNothing,    // not a map, or no area there
    kLoad,       // load `url`
    kSubmit,     // an image button: submit its form with the point
    kNotLoaded,  // a map picture that has not arrived: the user is told to load it
  } kind = kNothing;
  std::string url;
};
MapClick Map_ClickAt(const Document& document, int element, int x, int y);
// The message for kNotLoaded, in the language of dialogs.
std::string Map_NotLoadedText();

}  // namespace kv
