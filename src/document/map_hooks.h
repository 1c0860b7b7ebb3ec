// What the HTML builder asks of the client-side image maps: the shared map an
// image uses, and the filling of a map defined in the document being read. The
// image-map subsystem installs the real hooks; until then images get no map and
// MAP elements are read into nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The document's view of a shared map record: image elements hold counted
// references. The map registry keeps its record in a class derived from this.
class ImageMap {
 public:
  virtual ~ImageMap() = default;
};

// The state of one MAP element being read; the map subsystem derives from it.
class MapBuilder {
 public:
  virtual ~MapBuilder() = default;
};

// An AREA tag's attributes as written (the map resolves HREF against its base).
struct MapAreaAttributes {
  std::optional<std::string> shape;
  std::optional<std::string> coords;
  std::optional<std::string> href;
  bool nohref = false;
};

class MapHooks {
 public:
  virtual ~MapHooks() = default;
  // The map for a resolved USEMAP URL, made empty (to be fetched) when missing.
  virtual std::shared_ptr<ImageMap> Use(std::string_view url);
  // Begins reading the map `name` of the document at `document_url`; null when
  // that map is already being read (this MAP is then ignored).
  virtual std::unique_ptr<MapBuilder> Begin(std::string_view name, std::string_view document_url,
                                            std::string_view base_url);
  virtual void AddArea(MapBuilder& builder, const MapAreaAttributes& area);
  // The map is complete.
  virtual void End(std::unique_ptr<MapBuilder> builder);
  // The load stopped: the map is emptied.
  virtual void Discard(std::unique_ptr<MapBuilder> builder);
  // The target of the map's area at (x, y), measured from its picture's top-left
  // pixel inside the link border; nullopt when no area holds the point, that area
  // has no target, or the map has no areas (yet).
  virtual std::optional<std::string> Lookup(const ImageMap& map, int x, int y);
};

// The installed hooks; null installs ones that do nothing.
MapHooks& Map_Hooks();
void Map_SetHooks(MapHooks* hooks);

}  // namespace kv
