// Client-side maps: the shapes and their hit test as a table, maps defined in the
// document and read from another file by the map reader, the registry's bound, the
// protocols a map may be fetched by, and what a click on a map picture does.
#include <gtest/gtest.h>

#include "core/preferences.h"
#include "document/document.h"
#include "forms/image_map.h"
#include "forms/map_reader.h"
#include "forms_fixture.h"
#include "layout/style_sheet.h"

namespace kv::test {
namespace {

// Adds nothing to FormsTest, so each map test starts and ends with the map registry emptied by the
// fixture's constructor and destructor.
class MapTest : public FormsTest {};

TEST_F(MapTest, ShapesHoldTheirPoints) {
  struct Row {
    std::string shape, coords;
    MapPoint point;
    bool inside;
  };
  // Each row is parsed on its own and hit-tested at one point. Rect edges count as inside:
  // 10,10,20,20 holds both 10,10 and 20,20, and an empty shape acts as a rect. Circle rows sit on
  // and just past the edge: 13,14 is 3 and 4 from 10,10, giving 9 + 16 = 25 = 5², so inside, while
  // 14,14 gives 32. With radius 200, 150,130 gives 39400 <= 40000 and 150,140 gives 42100.
  const std::vector<Row> rows = {
      {"rect", "10,10,20,20", {10, 10}, true},
      {"rect", "10,10,20,20", {20, 20}, true},
      {"rect", "10,10,20,20", {21, 15}, false},
      {"", "0,0,5,5", {3, 3}, true},
      {"RECT", " 1 , 2 , 3 , 4 ", {2, 3}, true},
      {"rect", "0,0,0,5", {0, 0}, false},  // right 0: invalid
      {"rect", "0,0,5", {1, 1}, false},    // bottom missing: invalid
      {"circle", "10,10,5", {13, 14}, true},
      {"circle", "10,10,5", {14, 14}, false},
      {"circle", "10,10,0", {10, 10}, false},
      {"circle", "0,0,200", {150, 130}, true},  // radii beyond 181 work
      {"circle", "0,0,200", {150, 140}, false},
      {"polygon", "0,0,10,0,10,10,0,10,0,0", {5, 5}, true},
      {"polygon", "0,0,10,0,10,10,0,10,0,0", {11, 5}, false},
      {"poly", "0,0,10,0,10,10,0,10", {5, 5}, true},
      {"polygon", "0,0,10,0,0,10", {2, 2}, true},     // a triangle
      {"polygon", "0,0,10,0,0,10", {8, 8}, false},    // in its box, outside it
      {"polygon", "0,0,10,0,0,10,5", {2, 2}, false},  // an odd count
      {"polygon", "0,0,10,0,0,0", {1, 0}, false},     // two points left
      {"default", "", {500, 500}, true},
      {"circ", "10,10,5", {10, 10}, false},  // unknown shape
      {"rect", "-5,-5,5,5", {-1, -1}, true},
      {"rect", "0,0,99999999999,10", {2000000000, 5}, true},  // clamped to 32 bits
  };
  for (const Row& row : rows) {
    MapAreaAttributes a;
    a.shape = row.shape;
    a.coords = row.coords;
    // Only shape and coords are set, so the base URL plays no part in these hit tests.
    const MapArea area = Map_ParseArea(a, "http://h/");
    EXPECT_EQ(Map_AreaContains(area, row.point), row.inside)
        << row.shape << " " << row.coords << " at " << row.point.x << "," << row.point.y;
  }
}

TEST_F(MapTest, FirstAreaDecidesAndAnAreaWithoutHrefStopsTheSearch) {
  Page(
      "<MAP NAME=m><AREA COORDS=0,0,10,10 HREF=a.html>"
      "<AREA COORDS=0,0,20,20 HREF=\" b.html \">"
      "<AREA COORDS=15,15,30,30 NOHREF><AREA SHAPE=default HREF=/d.html></MAP>");
  // A map defined in the page is filed under the page's URL with the map's name as the fragment.
  std::shared_ptr<MapRecord> map = Map_Find(std::string(kPageUrl) + "#m");
  ASSERT_TRUE(map);
  EXPECT_EQ(map->state, MAP_READY);
  // Both the first and second areas cover 5,5, and the first one listed wins. At 12,12 only the
  // second does, and its HREF is resolved with the surrounding spaces gone.
  EXPECT_EQ(Map_Lookup(*map, {5, 5}), "http://example.org/dir/a.html");
  EXPECT_EQ(Map_Lookup(*map, {12, 12}), "http://example.org/dir/b.html");
  // 25,25 falls only in the NOHREF area, which answers nothing instead of letting the default area
  // after it match.
  EXPECT_EQ(Map_Lookup(*map, {25, 25}), std::nullopt);
  // Only the default area covers 100,100, and its root-relative HREF keeps the host but drops the
  // page's directory.
  EXPECT_EQ(Map_Lookup(*map, {100, 100}), "http://example.org/d.html");
  // The same through the builder's hooks, as the view asks.
  EXPECT_EQ(Map_Hooks().Lookup(*map, 5, 5), "http://example.org/dir/a.html");
}

TEST_F(MapTest, ImageAndMapOfTheSameDocumentMeet) {
  Document& d = Page(
      "<IMG SRC=p.gif USEMAP=#m><MAP NAME=m><AREA COORDS=0,0,10,10 HREF=a.html></MAP>"
      "<IMG SRC=s.gif ISMAP>");
  int image = -1, server = -1;
  // Walks the element chain by next until it reaches -1. The first image goes to image, and each
  // later one goes to server.
  for (int i = 0; i >= 0; i = d.elements[std::size_t(i)].next) {
    if (d.elements[std::size_t(i)].type != EL_IMAGE) continue;
    (image < 0 ? image : server) = i;
  }
  ASSERT_GE(server, 0);
  // Until the picture counts as present, the click cannot be resolved.
  EXPECT_EQ(Map_ClickAt(d, image, 1, 1).kind, MapClick::kNotLoaded);
  // The harness's image entries start out missing, and clearing the flag on both lets clicks
  // through.
  harness_.hooks.images["http://example.org/dir/p.gif"]->missing = false;
  harness_.hooks.images["http://example.org/dir/s.gif"]->missing = false;
  Element& e = d.elements[std::size_t(image)];
  // With the image at 100,50, the click at 105 + border, 55 + border lands at 5,5 within the
  // picture, inside the area 0,0,10,10.
  e.left = 100;
  e.top = 50;
  const int border = d.style_sheet ? d.style_sheet->image_border : 0;
  const MapClick click = Map_ClickAt(d, image, 105 + border, 55 + border);
  EXPECT_EQ(click.kind, MapClick::kLoad);
  EXPECT_EQ(click.url, "http://example.org/dir/a.html");
  // 150,55 is 50,5 within the picture. That is outside the only area, and the map has no default
  // area.
  EXPECT_EQ(Map_ClickAt(d, image, 150 + border, 55 + border).kind, MapClick::kNothing);
  EXPECT_EQ(Map_Count(), 1u) << "USEMAP and MAP share one entry";
}

TEST_F(MapTest, ServerMapSendsThePoint) {
  Document& d = Page("<A HREF=/cgi/map><IMG SRC=s.gif ISMAP></A>");
  int image = -1;
  for (int i = 0; i >= 0; i = d.elements[std::size_t(i)].next)
    if (d.elements[std::size_t(i)].type == EL_IMAGE) image = i;
  ASSERT_GE(image, 0);
  harness_.hooks.images["http://example.org/dir/s.gif"]->missing = false;
  Element& e = d.elements[std::size_t(image)];
  const int border = d.style_sheet ? d.style_sheet->image_border : 0;
  // A click 7 pixels below the picture's top-left corner, inside its border, sends 0,7 as the
  // query of the enclosing link, resolved against the host.
  const MapClick click = Map_ClickAt(d, image, e.left + border, e.top + border + 7);
  EXPECT_EQ(click.kind, MapClick::kLoad);
  EXPECT_EQ(click.url, "http://example.org/cgi/map?0,7");
}

TEST_F(MapTest, ReaderFilesMapsUnderTheUrlAskedFor) {
  // The fragment of the asked URL is dropped: each map below is filed under the URL without it,
  // plus the map's own name.
  TestLoad load("http://moved.example/maps.html#ignored");
  MapReader_SetAskedUrl(0, std::nullopt);
  StreamPtr stream = MapReader_New(nullptr, load.request.get(), nullptr, 0, 0, nullptr);
  ASSERT_TRUE(stream);
  FeedAndFinish(std::move(stream),
                "<TITLE>x</TITLE><BASE HREF=\"http://base.example/d/\"><P>text"
                "<MAP NAME=one><AREA COORDS=0,0,5,5 HREF=x.html></MAP>"
                "<MAP NAME=two><AREA SHAPE=circle COORDS=5,5,2 HREF=/y.html>",
                CutsFor(Cuts::kBytes, 120));
  std::shared_ptr<MapRecord> one = Map_Find("http://moved.example/maps.html#one");
  std::shared_ptr<MapRecord> two = Map_Find("http://moved.example/maps.html#two");
  ASSERT_TRUE(one && two);
  // Area HREFs resolve against the file's BASE, while the map names stay under the URL that was
  // asked for.
  EXPECT_EQ(Map_Lookup(*one, {1, 1}), "http://base.example/d/x.html");
  EXPECT_EQ(two->state, MAP_READY) << "the end of the file ends the map";
  // 5,6 is 1 from the circle's centre 5,5, inside its radius of 2.
  EXPECT_EQ(Map_Lookup(*two, {5, 6}), "http://base.example/y.html");
}

TEST_F(MapTest, OnlyDocumentProtocolsMayBeFetched) {
  struct Row {
    std::string url;
    bool allowed;
  };
  for (const Row& row : std::vector<Row>{{"http://h/m.html", true},
                                         {"FILE:///tmp/m.html", true},
                                         {"ftp://h/m.html", true},
                                         {"gopher://h/1m", true},
                                         {"telnet://h", false},
                                         {"mailto:a@b", false},
                                         {"news:x", false},
                                         {"myapp:run", false},
                                         {"m.html", false}})
    EXPECT_EQ(Map_FetchAllowed(row.url), row.allowed) << row.url;
}

TEST_F(MapTest, TheRegistryDropsUnusedMapsAtItsBound) {
  // Caps the registry at two maps through the preference.
  Prefs().image_cache_number = 2;
  MapHooks& hooks = Map_RegistryHooks();
  // Holding the shared pointer keeps map 1 in use. The results for maps 2 and 3 are dropped at
  // once.
  std::shared_ptr<ImageMap> kept = hooks.Use("http://h/a#1");
  hooks.Use("http://h/a#2");
  hooks.Use("http://h/a#3");
  // Adding map 3 went past the bound of two, so the unused map 2 was dropped, leaving maps 1 and
  // 3.
  EXPECT_EQ(Map_Count(), 2u);
  EXPECT_TRUE(Map_Find("http://h/a#1")) << "in use, so kept";
  EXPECT_FALSE(Map_Find("http://h/a#2"));
  // A map that is being read refuses a second reading of the same name.
  std::unique_ptr<MapBuilder> first = hooks.Begin("m", "http://h/b", "http://h/b");
  EXPECT_TRUE(first);
  EXPECT_FALSE(hooks.Begin("m", "http://h/b", "http://h/b"));
  hooks.Discard(std::move(first));
}

}  // namespace
}  // namespace kv::test
