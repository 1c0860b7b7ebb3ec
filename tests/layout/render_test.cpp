// Drawing, recorded: what a repaint draws, in which fonts and colours.
#include <gtest/gtest.h>

#include "core/preferences.h"
#include "document/paragraph_style.h"
#include "layout/layout.h"
#include "layout/layout_dump.h"
#include "layout/render.h"
#include "layout_harness.h"
#include "recording_painter.h"

namespace kv {
namespace {

using test::DocMaker;

class RenderTest : public ::testing::Test {
 protected:
  // Lays the document out at 240 x 400 and draws `area` (the whole view when
  // empty) with the options given.
  std::string Draw(Document& d, RenderOptions options = {}) {
    Layout_Continue(d, view);
    if (options.area.right == 0) options.area = view.ClientRect();
    options.background = false;
    test::RecordingPainter painter;
    Render_Draw(d, painter, view.Fonts(), options);
    return painter.Calls();
  }
  test::PrefsGuard prefs_;
  test::TestView view{240, 400};
};

TEST_F(RenderTest, ALinkIsDrawnInItsStylesFontUnderlinedInTheLinkColourThenTheVisitedOne) {
  DocMaker m;
  const int link = m.Text("Top", STYLE_H1);
  m.document.elements[static_cast<std::size_t>(link)].link_flags = LINK_IS_LINK;
  EXPECT_EQ(Draw(m.document), "text 10,35 \"Top\" #0000ff h=-18 w=700 u\n");
  m.document.elements[static_cast<std::size_t>(link)].link_flags |= LINK_VISITED;
  EXPECT_EQ(Draw(m.document), "text 10,35 \"Top\" #008080 h=-18 w=700 u\n");
  Prefs().anchor_underline = false;
  EXPECT_EQ(Draw(m.document), "text 10,35 \"Top\" #008080 h=-18 w=700\n");
}

TEST_F(RenderTest, ALinkedImageIsDrawnAtItsSizeInsideItsFrame) {
  test::LayoutHarness harness(240);
  Document* d = harness.Html("<A HREF=x.html><IMG SRC=a.gif></A>");
  ASSERT_TRUE(d);
  test::TestImage& a = *harness.images.at("http://example.org/dir/a.gif");
  a.width = 40;
  a.height = 30;
  a.Arrive();
  ASSERT_TRUE(Layout_ImagesChanged(*d));
  EXPECT_EQ(Draw(*d),
            "image 12,22..52,52 40x30\n"
            "frame 10,20..54,54 2 #0000ff\n");
}

TEST_F(RenderTest, AMissingOrFailedImageShowsItsTextAndAFailedOneARedCross) {
  test::LayoutHarness harness(240);
  Document* d = harness.Html("<IMG SRC=a.gif ALT=\"two words\">");
  ASSERT_TRUE(d);
  const std::string missing = Draw(*d);
  EXPECT_EQ(missing,
            "frame 10,20..72,40 2 #000000\n"
            "clip 14,24..70,38\n"
            "text 14,34 \"two words\" #000000 h=-12 w=400\n"
            "unclip\n")
      << "the text in the Normal plain font, inset by twice the border";
  harness.images.at("http://example.org/dir/a.gif")->failed = true;
  EXPECT_EQ(Draw(*d), missing +
                          "line 13,23..68,36 #ff0000\n"
                          "line 13,36..68,23 #ff0000\n");
}

TEST_F(RenderTest, APictureOfAnotherSizeThanItsBoxIsAPlaceholderOnScreenButNotOnAPrinter) {
  test::LayoutHarness harness(240);
  Document* d = harness.Html("<IMG SRC=a.gif ALT=x>");
  ASSERT_TRUE(d);
  test::TestImage& a = *harness.images.at("http://example.org/dir/a.gif");
  a.width = 5;
  a.height = 5;
  a.Arrive();  // arrived, but the document was not laid out again
  EXPECT_EQ(Draw(*d).find("image"), std::string::npos);
  RenderOptions printer;
  printer.printer = true;
  EXPECT_EQ(Draw(*d, printer), "image 10,20..24,40 5x5\n");
}

TEST_F(RenderTest, RulesAreEtchedOnAGreyBackgroundAndPlainOtherwise) {
  DocMaker m;
  m.Add(EL_RULE);
  EXPECT_EQ(Draw(m.document),
            "line 10,34..229,34 #808080\n"
            "line 10,35..229,35 #c0c0c0\n"
            "line 10,36..229,36 #ffffff\n"
            "line 10,34..10,36 #808080\n"
            "line 229,35..229,36 #ffffff\n");
  Prefs().grey_background = false;
  EXPECT_EQ(Draw(m.document), "line 10,35..229,35 #000000\n");
}

TEST_F(RenderTest, PrintingDrawsControlsAsPicturesOfTheirState) {
  DocMaker m;
  const int box = m.Add(EL_CHECKBOX);
  const int radio = m.Add(EL_RADIO);
  const int field = m.Add(EL_PASSWORD);
  auto control = [](int w, int h, ControlState state) {
    auto c = std::make_shared<test::TestControl>();
    c->size = ControlSize{w, h};
    c->state = std::move(state);
    return c;
  };
  ControlState checked;
  checked.checked = true;
  ControlState secret;
  secret.text = "abc";
  Document_SetControl(m.document, box, control(12, 12, checked));
  Document_SetControl(m.document, radio, control(10, 10, checked));
  Document_SetControl(m.document, field, control(40, 16, secret));
  RenderOptions print;
  print.print = true;
  print.printer = true;
  EXPECT_EQ(Draw(m.document, print),
            "frame 14,24..26,36 1 #000000\n"
            "line 14,24..25,35 #000000\n"
            "line 14,35..25,24 #000000\n"
            "ellipse 34,25..44,35 #000000\n"
            "ellipse 36,27..42,33 #000000 filled\n"
            "frame 48,20..88,36 1 #000000\n"
            "clip 50,22..87,36\n"
            "text 50,32 \"***\" #000000 h=-12 w=400\n"
            "unclip\n")
      << Layout_Dump(m.document);
  EXPECT_EQ(Draw(m.document),
            "line 47,19..88,19 #808080\n"
            "line 47,19..47,36 #808080\n"
            "line 47,36..88,36 #ffffff\n"
            "line 88,19..88,36 #ffffff\n")
      << "on screen the controls draw themselves; a text field gets its sunken frame";
}

TEST_F(RenderTest, ARepaintDrawsOnlyTheLinesThatMeetItsArea) {
  DocMaker m;
  for (int i = 0; i < 5; ++i) {
    m.Text("line" + std::to_string(i));
    m.Add(EL_BREAK);
  }
  Layout_Continue(m.document, view);
  const LineRecord two = m.document.lines[2];
  RenderOptions gap;
  gap.area = {0, two.bottom, 240, two.bottom + 2};  // between lines 2 and 3
  EXPECT_EQ(Draw(m.document, gap), "");
  RenderOptions scrolled;
  scrolled.scroll = {0, two.top};
  scrolled.area = {0, 0, 240, 5};
  EXPECT_EQ(Draw(m.document, scrolled), "text 10,10 \"line2\" #000000 h=-12 w=400\n");
}

TEST_F(RenderTest, TheSelectionIsDrawnHighlightedOverTheText) {
  DocMaker m;
  const int a = m.Text("abcdef");
  const int b = m.Text("ghi");
  m.document.selection_start = {a, 2};
  m.document.selection_end = {b, 1};
  EXPECT_EQ(Draw(m.document),
            "text 10,30 \"abcdef\" #000000 h=-12 w=400\n"
            "text 46,30 \"ghi\" #000000 h=-12 w=400\n"
            "fill 22,20..46,32 #000080\n"
            "text 22,30 \"cdef\" #ffffff h=-12 w=400\n"
            "fill 46,20..52,32 #000080\n"
            "text 46,30 \"g\" #ffffff h=-12 w=400\n");
}

}  // namespace
}  // namespace kv
