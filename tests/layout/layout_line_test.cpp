// Line layout with the fixed-pitch fonts: a Normal character is 6 pixels wide and
// 12 high (ascent 10, leading 2), the left margin 10 and the top margin 20, so
// every position below can be worked out by hand.
#include <gtest/gtest.h>

#include "layout/layout.h"
#include "layout/layout_dump.h"
#include "layout/layout_line.h"
#include "layout/style_sheet.h"
#include "layout_harness.h"

namespace kv {
namespace {

using test::DocMaker;
using test::TestView;

// Each test gets a fresh view; Lay sizes it and runs one pass, so calling Lay again with another
// size shows what a resize does.
class LayoutLineTest : public ::testing::Test {
 protected:
  void Lay(DocMaker& m, int width, int height = 400) {
    view.SetSize(width, height);
    Layout_Continue(m.document, view);
  }
  // Declared before the view, so it is built first and destroyed last.
  test::PrefsGuard prefs_;
  TestView view;
};

// The right limit is the width less 10, here 50; the 20-character word is 120 pixels, so it runs
// from 10 to 130 on a line of its own, but after "ab " it must start the next line at the margin.
TEST_F(LayoutLineTest, ALongWordOverflowsAnEmptyLineAndMovesDownAfterOtherItems) {
  DocMaker alone;
  const int word = alone.Text("Supercalifragilistic");
  Lay(alone, 60);
  EXPECT_EQ(alone.At(word).left, 10);
  EXPECT_EQ(alone.At(word).right, 10 + 20 * 6) << "placed whole, past the right limit of 50";

  DocMaker after;
  after.Text("ab Supercalifragilistic");
  Lay(after, 60);
  const int ab = after.Find("ab ");
  const int rest = after.Find("Supercalifragilistic");
  ASSERT_GE(ab, 0);
  ASSERT_GE(rest, 0) << Layout_Dump(after.document);
  EXPECT_EQ(after.LineOf(rest), after.LineOf(ab) + 1);
  EXPECT_EQ(after.At(rest).left, 10);
}

// "aaa " is 4 characters, so it ends at 10 + 24 = 34; the next line starts 12 + 2 lower, at 34.
TEST_F(LayoutLineTest, ARunIsCutAfterTheLastSpaceThatFits) {
  DocMaker m;
  m.Text("aaa bbb");
  Lay(m, 55);  // right limit 45: "aaa b" (30 pixels) fits, "aaa bbb" (42) does not
  const int first = m.Find("aaa ");
  const int second = m.Find("bbb");
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_EQ(m.At(first).right, 10 + 24);
  EXPECT_EQ(m.LineOf(second), m.LineOf(first) + 1);
  EXPECT_EQ(m.At(second).top, 20 + 12 + 2) << "one line and its leading down";
}

// The leading Space is dropped; after the break the two one-unit Spaces collapse into one 12-pixel
// gap, so "two" sits at 20 + 14 + 12 = 46.
TEST_F(LayoutLineTest, VerticalSpaceIsGivenOnceAndNotBeforeTheFirstLine) {
  DocMaker m;
  m.Space(1);
  const int one = m.Text("one");
  m.Add(EL_BREAK);
  m.Space(1);
  m.Space(1);
  const int two = m.Text("two");
  Lay(m, 240);
  EXPECT_EQ(m.At(one).top, 20) << "no space before the first line";
  EXPECT_EQ(m.At(two).top, 20 + 12 + 2 + 12) << "two spaces of one unit in a row give one";
}

// The second break ends an empty line: in Pre it adds 12 pixels (b at 46); in Normal it adds
// nothing (b at 34).
TEST_F(LayoutLineTest, AnEmptyLineTakesALineUnitInPreButNothingInNormal) {
  struct Case {
    const char* name;
    int style;
    int expected_top;
  } cases[] = {{"Pre", STYLE_PRE, 20 + 12 + 2 + 12}, {"Normal", STYLE_NORMAL, 20 + 12 + 2}};
  for (const Case& c : cases) {
    DocMaker m;
    m.Text("a", c.style);
    m.Add(EL_BREAK, c.style);
    m.Add(EL_BREAK, c.style);
    const int b = m.Text("b", c.style);
    Lay(m, 240);
    EXPECT_EQ(m.At(b).top, c.expected_top) << c.name << "\n" << Layout_Dump(m.document);
  }
}

// "one two " is 48 pixels, so from 50 it ends at 98, within 110; adding "three " would reach 134,
// so the run is cut there and the next piece starts again at 50.
TEST_F(LayoutLineTest, AWrappedListItemContinuesUnderItsTextOneStepRightOfTheBullet) {
  DocMaker m;
  m.Add(EL_LIST_BEGIN);
  const int bullet = m.Text("* ");
  m.Add(EL_ITEM_BEGIN);
  m.Text("one two three four");
  m.Add(EL_ITEM_END);
  m.Add(EL_LIST_END);
  Lay(m, 120);  // right limit 110
  EXPECT_EQ(m.At(bullet).left, 30);
  const int one = m.Find("one two ");
  ASSERT_GE(one, 0) << Layout_Dump(m.document);
  EXPECT_EQ(m.At(one).left, 50);
  const int next = m.At(one).next;
  EXPECT_EQ(m.At(next).left, 50) << Layout_Dump(m.document);
  EXPECT_EQ(m.LineOf(next), m.LineOf(one) + 1);
}

// Until a size is known each image takes its alt box: "(Image)" is 7 characters, 42 + 8 by 12 + 8,
// and inside a link 4 more each way; once b.gif arrives at 40 by 30 the linked box becomes 44 by
// 34.
TEST_F(LayoutLineTest, ImagesTakeTheirAltTextBoxUntilTheirSizeIsKnown) {
  test::LayoutHarness harness(240);
  Document* d = harness.Html("<IMG SRC=a.gif> <A HREF=x><IMG SRC=b.gif></A>");
  ASSERT_TRUE(d);
  auto box = [&](int nth) {
    for (int i = 0, seen = 0; i >= 0; i = d->elements[static_cast<std::size_t>(i)].next) {
      const Element& e = d->elements[static_cast<std::size_t>(i)];
      if (e.type == EL_IMAGE && seen++ == nth) return std::pair(e.right - e.left, e.bottom - e.top);
    }
    return std::pair(-1, -1);
  };
  EXPECT_EQ(box(0), std::pair(7 * 6 + 8, 12 + 8)) << "\"(Image)\" and 8 pixels each way";
  EXPECT_EQ(box(1), std::pair(7 * 6 + 8 + 4, 12 + 8 + 4)) << "and a border round a link";
  EXPECT_FALSE(Layout_ImagesChanged(*d)) << "nothing arrived";

  test::TestImage& b = *harness.images.at("http://example.org/dir/b.gif");
  b.width = 40;
  b.height = 30;
  b.Arrive();
  EXPECT_TRUE(Layout_ImagesChanged(*d));
  Layout_Continue(*d, harness.view);
  EXPECT_EQ(box(1), std::pair(44, 34));
  EXPECT_FALSE(Layout_ImagesChanged(*d));
}

// An incomplete document with a single unended run yields no line yet; a later pass with no new
// elements must leave the lines and last_complete_line exactly as they were.
TEST_F(LayoutLineTest, APassThatLaysOutNoLineKeepsWhatItHad) {
  DocMaker m;
  m.document.complete = false;
  m.Text("a growing run");
  Lay(m, 240);
  EXPECT_EQ(m.document.last_complete_line, -1);
  EXPECT_TRUE(m.document.lines.empty());

  m.Add(EL_BREAK);
  m.Text("second");
  m.Add(EL_BREAK);
  m.Text("third, still growing");
  Lay(m, 240);
  EXPECT_EQ(m.document.last_complete_line, 0) << "the second line stays provisional";
  const auto lines = m.document.lines;
  Lay(m, 240);  // nothing new: no line is laid out and nothing is undone
  EXPECT_EQ(m.document.last_complete_line, 0);
  ASSERT_EQ(m.document.lines.size(), lines.size());
  EXPECT_EQ(m.document.lines[0].bottom, lines[0].bottom);
}

// With the "Empty" face, the tab ends at 10 + 20 = 30, and an indent step of 0 leaves "x" starting
// at 30 after ITEM_BEGIN.
TEST_F(LayoutLineTest, ZeroWidthsDivideNothing) {
  DocMaker m;
  StyleSheet sheet = *Style_BuiltIn("empty");
  for (Style& style : sheet.styles)
    style.base.face = "Empty";
  sheet.indent_step = 0;
  m.document.style_sheet = &sheet;
  m.Text("\x01\x02", STYLE_PRE);
  const int tab = m.Add(EL_TAB, STYLE_PRE);
  m.Add(EL_ITEM_BEGIN);
  const int after = m.Text("x", STYLE_PRE);
  Lay(m, 240);
  EXPECT_EQ(m.At(tab).right, 10 + 20) << "a font without widths gives the tab stops of no font";
  EXPECT_EQ(m.At(after).left, 30) << "an indent step of 0 leaves the pen where it is";
}

// 40000 images each 65536 high would sum far past the int range; every line top must never
// decrease, and the document height stops at kMaxCoordinate.
TEST_F(LayoutLineTest, VerticalPositionsSaturateInsteadOfWrapping) {
  DocMaker m;
  auto tall = std::make_shared<test::TestImage>();
  tall->width = 1;
  tall->height = 1 << 16;
  for (int i = 0; i < 40000; ++i) {
    Document_SetImage(m.document, m.Add(EL_IMAGE), tall);
    m.Add(EL_BREAK);
  }
  Lay(m, 240);
  ASSERT_FALSE(m.document.lines.empty());
  int previous = 0;
  for (const LineRecord& line : m.document.lines) {
    ASSERT_GE(line.top, previous);
    previous = line.top;
  }
  EXPECT_EQ(m.document.height, kMaxCoordinate);
  EXPECT_GT(m.document.scroll_limit_y, 0);
}

// The height is 20 + 40000; the limit adds 20 and takes off the view's 400, giving 39640, and a
// unit of 2 halves that to 19820 steps.
TEST_F(LayoutLineTest, ScrollLimitsKeepTheScrollBarRangeWithin16Bits) {
  DocMaker m;
  auto tall = std::make_shared<test::TestImage>();
  tall->width = 10;
  tall->height = 40000;
  Document_SetImage(m.document, m.Add(EL_IMAGE), tall);
  Lay(m, 240, 400);
  EXPECT_EQ(m.document.height, 20 + 40000);
  EXPECT_EQ(m.document.scroll_limit_y, 40020 + 20 - 400);
  EXPECT_EQ(m.document.scroll_unit_y, 2);
}

// Thirty lines; halving the height from 400 to 200 raises the scroll limit by 200 and repaints
// nothing, while going from 240 to 300 wide lays out again and invalidates from top 0.
TEST_F(LayoutLineTest, OnlyAWidthChangeLaysOutAgain) {
  DocMaker m;
  for (int i = 0; i < 30; ++i) {
    m.Text("line");
    m.Add(EL_BREAK);
  }
  Lay(m, 240, 400);
  const int limit = m.document.scroll_limit_y;
  view.invalidated.clear();
  Lay(m, 240, 200);
  EXPECT_TRUE(view.invalidated.empty()) << "a new height only moves the scroll limit";
  EXPECT_EQ(m.document.scroll_limit_y, limit + 200);
  Lay(m, 300, 200);
  ASSERT_FALSE(view.invalidated.empty());
  EXPECT_EQ(view.invalidated.back().top, 0) << "a new width lays out and repaints from the top";
}

TEST_F(LayoutLineTest, TheTopElementFollowsTheScrollPosition) {
  DocMaker m;
  for (int i = 0; i < 100; ++i) {
    m.Text("line " + std::to_string(i));
    m.Add(EL_BREAK);
  }
  Lay(m, 240, 100);
  view.SetScroll({0, m.document.lines[40].top + 3});
  Layout_ScrollLimits(m.document, view);
  EXPECT_EQ(m.document.top_element, m.document.lines[40].first);
  view.SetScroll({0, 1 << 20});
  Layout_ScrollLimits(m.document, view);
  EXPECT_EQ(view.Scroll().y, m.document.scroll_limit_y) << "clamped to the limit";
}

// On the page {100, 50, 500, 800} at zoom 50, text starts at 100 + 10 = 110, the first line at 50
// + 20 = 70, and the 40 by 30 image becomes 20 by 15; although the document is incomplete, every
// line counts as complete.
TEST_F(LayoutLineTest, PrintingLaysOutEverythingOnThePageWithZoomedImages) {
  DocMaker m;
  m.document.complete = false;  // printing keeps no provisional line
  const int text = m.Text("text");
  auto picture = std::make_shared<test::TestImage>();
  picture->width = 40;
  picture->height = 30;
  const int image = m.Add(EL_IMAGE);
  Document_SetImage(m.document, image, picture);
  FixedPitchFonts printer;
  Layout_Print(m.document, {100, 50, 500, 800}, printer, 50);
  EXPECT_EQ(m.At(text).left, 110);
  EXPECT_EQ(m.At(image).right - m.At(image).left, 20);
  EXPECT_EQ(m.At(image).bottom - m.At(image).top, 15);
  EXPECT_EQ(m.document.lines.front().top, 70);
  EXPECT_EQ(m.document.last_complete_line, static_cast<int>(m.document.lines.size()) - 1);
  EXPECT_EQ(m.document.height, m.document.lines.back().bottom);
}

// Counts the bytes a layout measures.
class CountingFonts final : public FontSystem {
 public:
  // Running total of bytes passed to any counted font, shared by reference with each of them.
  std::size_t measured = 0;

 protected:
  // Each counted font wraps the inner one for the same spec and holds only references, so this
  // object must outlive every font it makes.
  std::unique_ptr<Font> Make(const FontSpec& spec) override {
    return std::make_unique<Counted>(*inner_.Get(spec), measured);
  }

 private:
  class Counted final : public Font {
   public:
    Counted(const Font& inner, std::size_t& measured) : inner_(inner), measured_(measured) {}
    const FontSpec& Spec() const override { return inner_.Spec(); }
    const FontMetrics& Metrics() const override { return inner_.Metrics(); }
    int Width(std::string_view bytes) const override {
      measured_ += bytes.size();
      return inner_.Width(bytes);
    }
    // Both ways of measuring add to the count, so neither can measure unseen.
    void PrefixWidths(std::string_view bytes, std::span<int> widths) const override {
      measured_ += bytes.size();
      inner_.PrefixWidths(bytes, widths);
    }

   private:
    const Font& inner_;
    std::size_t& measured_;
  };
  FixedPitchFonts inner_;
};

// Fixed at 240 by 400 with the scroll always at the origin, so only the counting fonts differ from
// a plain view.
class CountingView final : public LayoutView {
 public:
  FontSystem& Fonts() override { return fonts; }
  Rect ClientRect() override { return {0, 0, 240, 400}; }
  ScrollPosition Scroll() override { return {}; }
  void SetScroll(ScrollPosition) override {}
  CountingFonts fonts;
};

// 2000 paragraphs, laid out after every ten are added; if a pass measured the whole document
// again, the total would grow with the square of the text, far past the bound of twice its bytes.
TEST_F(LayoutLineTest, EachPassMeasuresTheNewLinesNotTheWholeDocument) {
  CountingView counting;
  DocMaker m;
  m.document.complete = false;
  std::size_t text = 0;
  for (int i = 0; i < 2000; ++i) {
    text += std::string_view("paragraph of text").size();
    m.Text("paragraph of text");
    m.Add(EL_BREAK);
    if (i % 10 == 0) Layout_Continue(m.document, counting);
  }
  m.document.complete = true;
  Layout_Continue(m.document, counting);
  EXPECT_LT(counting.fonts.measured, 2 * text) << "bytes measured for " << text << " bytes of text";
}

// 8000 copies of "word " make one 40000-byte run cut into more than 100 lines; the measured total
// must stay below 20 times the run's size.
TEST_F(LayoutLineTest, ALongParagraphIsMeasuredInLinearTime) {
  CountingView counting;
  DocMaker m;
  std::string paragraph;
  for (int i = 0; i < 8000; ++i)
    paragraph += "word ";
  m.Text(paragraph);
  Layout_Continue(m.document, counting);
  EXPECT_GT(m.document.lines.size(), 100u);
  EXPECT_LT(counting.fonts.measured, 20 * paragraph.size())
      << "each line measures the rest of the paragraph up to a fixed window";
}

}  // namespace
}  // namespace kv
