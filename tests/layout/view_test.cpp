// The document view's engine side, headless on the fixed-pitch fonts: what lies
// under the pointer, the selection a drag makes, Find, link targets and hover
// texts, the scrolling arithmetic and Save As.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "core/preferences.h"
#include "layout/layout.h"
#include "layout/render.h"
#include "layout/view_find.h"
#include "layout/view_hit.h"
#include "layout/view_link.h"
#include "layout/view_save.h"
#include "layout/view_scroll.h"
#include "layout/view_select.h"
#include "layout_harness.h"
#include "platform/text_codec.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

using test::DocMaker;

class ViewTest : public ::testing::Test {
 protected:
  // The document point `bytes` of text element `e` measure from its left edge,
  // plus `dx`, in the middle of its line.
  ViewPoint After(const Document& d, int e, std::size_t bytes, int dx = 0) {
    const Element& el = d.elements[static_cast<std::size_t>(e)];
    const std::string_view text = Document_Text(d, el);
    const Font* font = Render_ElementFont(d, el, view.Fonts());
    const int w = Layout_MeasureText(font, text.substr(0, bytes)).width;
    return {el.left + w + dx, (el.top + el.bottom) / 2};
  }
  std::string Selected(const Document& d) {
    if (!View_HasSelection(d)) return "(none)";
    std::string out;
    for (int i = d.selection_start.element; i >= 0;
         i = d.elements[static_cast<std::size_t>(i)].next) {
      const Element& e = d.elements[static_cast<std::size_t>(i)];
      if (e.type == EL_BREAK) out += '|';
      if (e.type != EL_TEXT) continue;
      std::string_view t = Document_Text(d, e);
      const std::size_t from = i == d.selection_start.element ? d.selection_start.offset : 0;
      const std::size_t to = i == d.selection_end.element ? d.selection_end.offset : t.size();
      out += t.substr(from, to - from);
      if (i == d.selection_end.element) break;
    }
    return out;
  }
  test::PrefsGuard prefs_;
  test::TestView view{240, 400};
};

TEST_F(ViewTest, HitTestsFindTheCharacterUnderThePointerAndNeverSplitADoubleByteOne) {
  DocMaker m;
  const int hello = m.Text("Hello world");
  m.Add(EL_BREAK);
  const int japanese = m.Text(platform::Sjis("日本語"));
  m.Add(EL_END);
  Document& d = m.document;
  Layout_Continue(d, view);
  FontSystem& fonts = view.Fonts();
  struct Case {
    const char* name;
    ViewPoint point;
    HitEnd end;
    int element;
    int offset;
  };
  const Element& h = d.elements[static_cast<std::size_t>(hello)];
  const Case cases[] = {
      {"start inside 'o' of Hello", After(d, hello, 4, 1), HitEnd::kStart, hello, 4},
      {"end inside 'o' of Hello", After(d, hello, 4, 1), HitEnd::kEnd, hello, 4},
      {"end just right of 'o'", After(d, hello, 5, 0), HitEnd::kEnd, hello, 5},
      {"start left of the line", {h.left - 5, h.top + 1}, HitEnd::kStart, hello, 0},
      {"end right of the line is the next line's start", After(d, hello, 11, 30), HitEnd::kEnd,
       hello, 11},
      {"start on the second byte of 本", After(d, japanese, 3, 1), HitEnd::kStart, japanese, 2},
      {"end on the second byte of 本", After(d, japanese, 3, 1), HitEnd::kEnd, japanese, 2},
      {"end below everything", {10, 5000}, HitEnd::kEnd, japanese, 6},
      {"start below everything", {10, 5000}, HitEnd::kStart, japanese, 0},
  };
  for (const Case& c : cases) {
    const std::optional<TextPosition> hit = View_TextHit(d, fonts, c.point, c.end, true);
    ASSERT_TRUE(hit) << c.name;
    EXPECT_EQ(hit->element, c.element) << c.name;
    EXPECT_EQ(hit->offset, c.offset) << c.name;
  }
}

TEST_F(ViewTest, ADragSelectsForwardsAndBackwardsAndAPageWithoutTextSelectsNothing) {
  DocMaker m;
  const int first = m.Text("alpha beta");
  m.Add(EL_BREAK);
  const int second = m.Text("gamma delta");
  m.Add(EL_END);
  Document& d = m.document;
  Layout_Continue(d, view);
  FontSystem& fonts = view.Fonts();

  const ViewPoint press = After(d, first, 6);
  EXPECT_FALSE(View_DragStarts(press, {press.x + 3, press.y + 4})) << "25 is a click";
  EXPECT_TRUE(View_DragStarts(press, {press.x + 5, press.y + 5})) << "50 is a drag";
  ASSERT_TRUE(View_BeginSelection(d, fonts, press, true));
  EXPECT_EQ(Selected(d), "(none)");
  EXPECT_TRUE(View_ExtendSelection(d, fonts, After(d, second, 5), press, true));
  EXPECT_EQ(Selected(d), "beta|gamma");
  EXPECT_TRUE(d.selection_forward);
  // Back above the anchor: the anchor becomes the end.
  View_ExtendSelection(d, fonts, After(d, first, 1, 1), press, true);
  EXPECT_EQ(Selected(d), "lpha ");
  EXPECT_FALSE(d.selection_forward);

  // Only a rule and a picture: nothing to select, and no element -1 anywhere.
  DocMaker rules;
  rules.Add(EL_RULE);
  rules.Add(EL_BREAK);
  rules.Add(EL_END);
  Layout_Continue(rules.document, view);
  EXPECT_FALSE(View_BeginSelection(rules.document, fonts, {5, 5}, true));
  EXPECT_FALSE(View_ExtendSelection(rules.document, fonts, {50, 50}, {5, 5}, true));
  EXPECT_FALSE(View_HasSelection(rules.document));
}

TEST_F(ViewTest, SelectAllTakesTheWholeChain) {
  DocMaker m;
  m.Text("one");
  m.Add(EL_BREAK);
  const int two = m.Text("two");
  m.Add(EL_END);
  View_SelectAll(m.document);
  EXPECT_EQ(m.document.selection_start.element, 0);
  EXPECT_EQ(m.document.selection_end.element, two);
  EXPECT_EQ(m.document.selection_end.offset, 3);
  EXPECT_EQ(Selected(m.document), "one|two");
}

TEST_F(ViewTest, FindWalksAdjacentTextForwardsAndBackwardsWithTheCaseRule) {
  DocMaker m;
  const int a = m.Text("Find the ");
  const int b = m.Text("needle, then ");  // a neighbour: a match may run on into it
  m.Add(EL_BREAK);
  const int c = m.Text("another NEEDLE ab");
  m.Add(EL_BREAK);
  m.Text("c ");
  const int k = m.Text(platform::Sjis("アイ") + "a" + platform::Sjis("検索"));
  m.Add(EL_END);
  Document& d = m.document;
  auto find = [&](std::string_view text, bool match_case, FindDirection direction) {
    std::optional<FindMatch> match = View_Find(d, {text, match_case, true, direction});
    if (match) {
      d.selection_start = match->start;
      d.selection_end = match->end;
    }
    return match;
  };
  using P = std::pair<int, int>;
  auto at = [](const std::optional<FindMatch>& f) {
    return f ? std::pair{P{f->start.element, f->start.offset}, P{f->end.element, f->end.offset}}
             : std::pair{P{-1, -1}, P{-1, -1}};
  };
  const auto none = std::pair{P{-1, -1}, P{-1, -1}};

  EXPECT_EQ(at(find("the needle", false, FindDirection::kForward)), (std::pair{P{a, 5}, P{b, 6}}))
      << "runs on into the next text element";
  EXPECT_EQ(at(find("needle", false, FindDirection::kForward)), (std::pair{P{b, 0}, P{b, 6}}));
  EXPECT_EQ(at(find("needle", false, FindDirection::kForward)), (std::pair{P{c, 8}, P{c, 14}}))
      << "Find Again finds the next match, not the same one";
  EXPECT_EQ(at(find("needle", false, FindDirection::kBackward)), (std::pair{P{b, 0}, P{b, 6}}))
      << "backwards: the one before the selection";
  View_ClearSelection(d);
  EXPECT_EQ(at(find("NEEDLE", true, FindDirection::kForward)), (std::pair{P{c, 8}, P{c, 14}}))
      << "the case must match";
  View_ClearSelection(d);
  EXPECT_EQ(at(find("abc", false, FindDirection::kForward)), none) << "a break ends a match";
  View_ClearSelection(d);
  EXPECT_EQ(at(find("a", false, FindDirection::kForward)), (std::pair{P{c, 0}, P{c, 1}}));
  EXPECT_EQ(at(find("a", false, FindDirection::kForward)), (std::pair{P{c, 15}, P{c, 16}}));
  // The second byte of ア is 'A' (0x83 0x41): a search for "a" never lands on it.
  EXPECT_EQ(at(find("a", false, FindDirection::kForward)), (std::pair{P{k, 4}, P{k, 5}}))
      << "the 'A' inside ア is skipped";
  View_ClearSelection(d);
  EXPECT_EQ(at(find(platform::Sjis("検索"), false, FindDirection::kForward)),
            (std::pair{P{k, 5}, P{k, 9}}));
  EXPECT_EQ(View_FindText(std::string(510, 'x') + platform::Sjis("日"), true).size(), 510u)
      << "cut on a character boundary";
}

TEST_F(ViewTest, LinkTargetsAreWholeMapPointsGoBeforeTheFragmentAndHoverMasksPasswords) {
  DocMaker m;
  m.document.url = "http://example.org/dir/page.html";
  const int link = m.Text("link");
  const std::string long_query = "q=" + std::string(2000, 'x');
  struct Case {
    const char* name;
    std::string link;
    std::uint8_t flags;
    std::string expected;
  };
  const Case cases[] = {
      {"relative", "other.html#part", LINK_IS_LINK, "http://example.org/dir/other.html#part"},
      {"absolute", "http://b.example/x", LINK_IS_LINK, "http://b.example/x"},
      {"a long query is never cut", "find?" + long_query, LINK_IS_LINK,
       "http://example.org/dir/find?" + long_query},
      {"server map: the point before the fragment, border clicks at 0", "map.cgi#f",
       LINK_IS_LINK | LINK_SERVER_MAP, "http://example.org/dir/map.cgi?0,0#f"},
  };
  test::TestImage image;
  image.width = image.height = 10;
  image.Arrive();
  for (const Case& c : cases) {
    Element& e = m.document.elements[static_cast<std::size_t>(link)];
    ASSERT_TRUE(Document_SetLink(m.document, e, c.link)) << c.name;
    e.link_flags = c.flags;
    e.left = 20;
    e.top = 20;
    if (c.flags & LINK_SERVER_MAP) {
      Document_SetImage(m.document, link,
                        std::shared_ptr<ImageRecord>(&image, [](ImageRecord*) {}));
    }
    const LinkTarget target = View_LinkTarget(m.document, link, {19, 19});
    EXPECT_EQ(target.action, LinkClick::kLoad) << c.name;
    EXPECT_EQ(target.address, c.expected) << c.name;
  }
  EXPECT_EQ(View_ServerMapTarget("http://h/m", {7, 9}), "http://h/m?7,9");

  Element& e = m.document.elements[static_cast<std::size_t>(link)];
  e.link_flags = LINK_IS_LINK;
  Document_SetLink(m.document, e, "ftp://user:secret@h.example/file");
  Prefs().use_japanese_dlgmsg = false;
  EXPECT_EQ(View_HoverText(m.document, link, {}), "Link: ftp://user:****@h.example/file");
  Prefs().use_japanese_dlgmsg = true;
  EXPECT_EQ(View_HoverText(m.document, link, {}),
            platform::Sjis("リンク:") + "ftp://user:****@h.example/file");
}

TEST_F(ViewTest, LinksAndPicturesAreFoundOnTheLineAtThePoint) {
  DocMaker m;
  m.Text("plain ");
  const int link = m.Text("link");
  m.document.elements[static_cast<std::size_t>(link)].link_flags = LINK_IS_LINK;
  m.Add(EL_END);
  Layout_Continue(m.document, view);
  const Element& l = m.document.elements[static_cast<std::size_t>(link)];
  EXPECT_EQ(View_LinkAt(m.document, {l.left + 1, l.top + 1}), link);
  EXPECT_EQ(View_LinkAt(m.document, {l.left - 1, l.top + 1}), -1) << "plain text";
  EXPECT_EQ(View_LinkAt(m.document, {l.left + 1, 5000}), -1) << "below the lines";
  EXPECT_EQ(View_ImageAt(m.document, {l.left + 1, l.top + 1}), -1);
}

TEST_F(ViewTest, ScrollingStepsByLinesAndPagesWithinTheLimits) {
  struct Case {
    const char* name;
    ScrollCode code;
    int from;
    int expected;
  };
  // A 399-pixel client: a line is 50, a page 350; the limit 1000.
  const Case cases[] = {
      {"line down", ScrollCode::kLineDown, 0, 50},
      {"line up at the top", ScrollCode::kLineUp, 0, 0},
      {"page down", ScrollCode::kPageDown, 100, 450},
      {"page up", ScrollCode::kPageUp, 300, 0},
      {"page down at the end", ScrollCode::kPageDown, 900, 1000},
      {"top", ScrollCode::kTop, 500, 0},
      {"bottom", ScrollCode::kBottom, 5, 1000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(View_ScrollTarget(c.code, c.from, 1000, 399), c.expected) << c.name;
  EXPECT_EQ(View_ScrollTarget(ScrollCode::kPageDown, 0x7FFFFFF0, 0x7FFFFFFF, 399), 0x7FFFFFFF)
      << "no overflow near the largest limit";
}

TEST_F(ViewTest, SaveAsWritesTheSourceOrTheTextAndAFailureKeepsTheOldFile) {
  test::TempDir dir;
  DocMaker m;
  m.Text("Saved text");
  m.Add(EL_END);
  const std::string html = dir.path() + "/page.html";
  const std::string text = dir.path() + "/page.txt";
  EXPECT_EQ(View_SaveDocument(nullptr, m.document, html, SaveFormat::kHtml), SaveResult::kNoSource);
  m.document.source = "<P>Saved text";
  EXPECT_EQ(View_SaveDocument(nullptr, m.document, html, SaveFormat::kHtml), SaveResult::kSaved);
  EXPECT_EQ(View_SaveDocument(nullptr, m.document, text, SaveFormat::kText), SaveResult::kSaved);
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  EXPECT_EQ(read(html), "<P>Saved text");
  EXPECT_EQ(read(text), "Saved text");

  // A file that cannot be replaced stays as it was, with nothing beside it.
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  m.document.source = "<P>New";
  const SaveResult failed = View_SaveDocument(nullptr, m.document, html, SaveFormat::kHtml);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
  if (::geteuid() != 0) {
    EXPECT_EQ(failed, SaveResult::kFailed);
  }
  if (failed == SaveResult::kFailed) {
    EXPECT_EQ(read(html), "<P>Saved text");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

}  // namespace
}  // namespace kv
