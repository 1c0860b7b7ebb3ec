// The document view driven as a user drives it, offscreen: keys and the wheel
// scroll, the pointer over a link shows where it goes and a click loads it, a
// drag selects and Copy copies exactly that, Find scrolls to a Japanese word and
// selects it, Save As writes the source and the text.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include "core/async.h"
#include "core/status.h"
#include "document/image_hooks.h"
#include "document/text_export.h"
#include "layout/layout.h"
#include "layout/render.h"
#include "layout/view_select.h"
#include "navigation/window_history.h"
#include "platform/text_codec.h"
#include "shell/find_dialog.h"
#include "view_fixture.h"

namespace kv::shell::test {
namespace {

using kv::test::ReadFile;

// Each key press is checked against the position it should leave, built from the view's line and
// page steps, and the scroll bar must agree with it in scroll units; End and a Page Down after it
// stop at scroll_limit_y, Home and an Up after it stop at 0.
TEST_F(ViewTest, KeysAndTheWheelScrollByLinesAndPagesToTheEnds) {
  Document& d = Load(Page("long.html", LongPage(200)));
  // The page must scroll a long way, so the steps before End are expected to land where the
  // arithmetic puts them rather than at the limit.
  ASSERT_GT(d.scroll_limit_y, 1000);
  const int h = viewport()->height();
  const int line = View_LineStep(h);
  const int page = View_PageStep(h);
  const int limit = d.scroll_limit_y;
  struct Step {
    const char* name;
    Qt::Key key;
    int expected;
  };
  // The expected values are cumulative from the top where Load leaves the page: Down, Down, Up
  // gives one line; Page Down adds a page (line + page); Space adds another (line + 2 * page);
  // Backspace takes one away (line + page).
  const Step steps[] = {
      {"Down", Qt::Key_Down, line},
      {"Down again", Qt::Key_Down, 2 * line},
      {"Up", Qt::Key_Up, line},
      {"Page Down", Qt::Key_PageDown, line + page},
      {"Space", Qt::Key_Space, line + 2 * page},
      {"Backspace", Qt::Key_Backspace, line + page},
      {"End", Qt::Key_End, limit},
      {"Page Down at the end", Qt::Key_PageDown, limit},
      {"Home", Qt::Key_Home, 0},
      {"Up at the top", Qt::Key_Up, 0},
  };
  for (const Step& step : steps) {
    QTest::keyClick(view(), step.key);
    EXPECT_EQ(window->scroll_y, step.expected) << step.name;
    // The scroll bar counts in scroll units, so its value is scroll_y divided (integer division)
    // by scroll_unit_y.
    EXPECT_EQ(view()->verticalScrollBar()->value(), step.expected / d.scroll_unit_y) << step.name;
  }

  // One notch of the wheel is a line; two notches back up are two lines up.
  auto wheel = [&](int angle) {
    // Only the angle delta is set (no pixel delta, no scroll phase, not inverted), and the event
    // goes straight to the viewport.
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport(), &event);
  };
  // A notch is 120 in Qt's angle delta, and a negative y scrolls down: -360 is three notches, so
  // three lines from the top; +240 is two notches up, leaving one line.
  wheel(-360);
  EXPECT_EQ(window->scroll_y, 3 * line);
  wheel(240);
  EXPECT_EQ(window->scroll_y, line);

  // A window that blocks takes no key but Escape.
  Status_Push(window, 3, "Working");
  // With a level 3 status pushed, Down must leave scroll_y where it was.
  QTest::keyClick(view(), Qt::Key_Down);
  EXPECT_EQ(window->scroll_y, line);
  Status_Pop(window);
}

TEST_F(ViewTest, HoverShowsWhereALinkGoesAndAClickLoadsIt) {
  const std::string next = Page("next.html", "<TITLE>Next</TITLE><P>The second page");
  Document& d = Load(Page("first.html", "<P>Go to <A HREF=\"next.html\">the next page</A> now"));
  // TextElement gives -1 when no text element holds the bytes; the link words and the words before
  // them are looked up apart, since the hover checks need them in different elements.
  const int link = TextElement(d, "the next page");
  ASSERT_GE(link, 0);
  const int plain = TextElement(d, "Go to");

  // Over the link the view reports the element index, the status shows "Link: " with the href
  // resolved against the page's file URL, and the cursor becomes a pointing hand.
  QTest::mouseMove(viewport(), Middle(d, link));
  EXPECT_EQ(view()->hoveredLink(), link);
  EXPECT_EQ(frame->statusText(), QString::fromStdString("Link: " + next));
  EXPECT_EQ(viewport()->cursor().shape(), Qt::PointingHandCursor);
  // Over plain text all three go back: no hovered link (-1), empty status, arrow cursor.
  QTest::mouseMove(viewport(), Middle(d, plain));
  EXPECT_EQ(view()->hoveredLink(), -1);
  EXPECT_EQ(frame->statusText(), QString());
  EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);

  QTest::mouseClick(viewport(), Qt::LeftButton, {}, Middle(d, link));
  // The click only starts the load; RunUntilIdle steps its threads to the end and processEvents
  // lets the frame pick up the new document and title.
  RunUntilIdle();
  QCoreApplication::processEvents();
  ASSERT_NE(view()->document(), nullptr);
  EXPECT_EQ(view()->document()->url, next);
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Next"));
  // Two entries: the recorded Load of the first page and the followed link.
  EXPECT_EQ(window->history.size(), 2u) << "the link was recorded";
}

TEST_F(ViewTest, ABusyWindowShowsTheBusyCursorAndTakesClicksOnlyOnItsStopButton) {
  Document& d = Load(Page("first.html", "<P><A HREF=\"next.html\">a link</A>"));
  // The button is given to the frame both as its button bar and as its Stop button, so the busy
  // state has a control to leave clickable.
  auto* stop = new QPushButton(QStringLiteral("Stop"));
  int stops = 0;
  QObject::connect(stop, &QPushButton::clicked, [&] { ++stops; });
  frame->SetButtonBar(stop);
  frame->SetStopButton(stop);

  // Level 2 gives only the busy cursor on the frame; level 3 gives the wait cursor on the frame
  // and the viewport and blocks clicks on the document.
  Status_Push(window, 2, "Loading Images");
  EXPECT_EQ(frame->cursor().shape(), Qt::BusyCursor);
  Status_Push(window, 3, "Accessing URL: ");
  EXPECT_EQ(frame->cursor().shape(), Qt::WaitCursor);
  EXPECT_EQ(viewport()->cursor().shape(), Qt::WaitCursor);
  const int link = TextElement(d, "a link");
  QTest::mouseClick(viewport(), Qt::LeftButton, {}, Middle(d, link));
  RunUntilIdle();
  // The same Document object is still shown, so no load of next.html took place.
  EXPECT_EQ(view()->document(), &d) << "the click was swallowed";
  QTest::mouseClick(stop, Qt::LeftButton);
  EXPECT_EQ(stops, 1) << "the Stop button still answers";
  Status_Pop(window);
  // One pop for each push; with both gone the cursor is the arrow again.
  Status_Pop(window);
  EXPECT_EQ(frame->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ViewTest, ARightClickOnAMissingPictureLoadsThatPictureAgain) {
  Document& d = Load(Page("picture.html", "<P>Text <IMG SRC=\"absent.gif\" ALT=\"gone\">"));
  int image = -1;
  // Walks the element chain through next until a negative index, keeping the last image element
  // found.
  for (int i = 0; i >= 0; i = d.elements[static_cast<std::size_t>(i)].next)
    if (d.elements[static_cast<std::size_t>(i)].type == EL_IMAGE) image = i;
  ASSERT_GE(image, 0);
  // No thread may exist before the clicks, so the counts below come from the right clicks alone.
  ASSERT_TRUE(Async_Threads().empty());
  QTest::mouseClick(viewport(), Qt::RightButton, {}, Middle(d, TextElement(d, "Text")));
  EXPECT_TRUE(Async_Threads().empty()) << "text has no picture";
  QTest::mouseClick(viewport(), Qt::RightButton, {}, Middle(d, image));
  // A right click on the image starts exactly one thread, the load of that picture.
  EXPECT_EQ(Async_Threads().size(), 1u) << "the picture's own load";
  // Lets that load run to its end inside the test.
  RunUntilIdle();
}

TEST_F(ViewTest, APictureThatArrivesLateIsLaidOutAtItsSizeWhenReformatHandlingAsks) {
  // Each round has its own page and picture names, so the round with 1 cannot reuse what the round
  // with 2 loaded.
  for (int reformat : {2, 1}) {
    Prefs().reformat_handling = reformat;
    const std::string name = "disc" + std::to_string(reformat);
    // The picture is not there when the page is shown: its box is the placeholder's.
    Document& d = Load(Page(name + ".html", "<P>A disc: <IMG SRC=\"" + name +
                                                ".gif\" ALT=\"a long alternative text\">"));
    int image = -1;
    for (int i = 0; i >= 0; i = d.elements[static_cast<std::size_t>(i)].next)
      if (d.elements[static_cast<std::size_t>(i)].type == EL_IMAGE) image = i;
    ASSERT_GE(image, 0);
    // The box width while the picture is absent, taken before the picture file is written.
    const int placeholder = d.elements[static_cast<std::size_t>(image)].right -
                            d.elements[static_cast<std::size_t>(image)].left;
    // Then it arrives, and a right click loads it.
    Page(name + ".gif", ReadFile(std::string(KV_FIXTURES_DIR) + "/screenshot/disc.gif"));
    // The picture now exists, so the right click's reload finds it.
    QTest::mouseClick(viewport(), Qt::RightButton, {}, Middle(d, image));
    RunUntilIdle();
    const Element& e = d.elements[static_cast<std::size_t>(image)];
    const ImageRecord* record = Document_ImageOf(d, e);
    // The record must know the picture's size before either branch can compare against it.
    ASSERT_TRUE(record && record->SizeKnown()) << reformat;
    // With a value above 1 the element takes the picture's width and height; with 1 its width
    // stays the placeholder's.
    if (reformat > 1) {
      EXPECT_EQ(e.right - e.left, record->Width()) << "laid out again at the picture's size";
      EXPECT_EQ(e.bottom - e.top, record->Height());
    } else {
      EXPECT_EQ(e.right - e.left, placeholder) << "Reformat_Handling 1 keeps the box";
    }
  }
}

TEST_F(ViewTest, ADragOverTextThenCopyPutsExactlyThatTextOnTheClipboard) {
  Document& d = Load(Page("words.html", "<P>alpha beta gamma delta"));
  const int words = TextElement(d, "alpha");
  ASSERT_GE(words, 0);
  const Element& e = d.elements[static_cast<std::size_t>(words)];
  // The element's own font, so the measured widths match where the text was drawn.
  const Font* font = Render_ElementFont(d, e, view()->Fonts());
  // Gives the client point one pixel past the width of `before` in this element, at its vertical
  // middle: at("alpha ") lies on the "b" of "beta", at("alpha beta gamma") just past "gamma".
  auto at = [&](std::string_view before) {
    return Client(e.left + Layout_MeasureText(font, before).width + 1, (e.top + e.bottom) / 2);
  };
  QTest::mousePress(viewport(), Qt::LeftButton, {}, at("alpha "));
  // An intermediate move part way through "gamma" before the final one, as a real drag passes over
  // it.
  QTest::mouseMove(viewport(), at("alpha beta ga"));
  QTest::mouseMove(viewport(), at("alpha beta gamma"));
  QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at("alpha beta gamma"));
  ASSERT_TRUE(View_HasSelection(d));
  // Cleared first, so the text read back can only come from this Copy.
  QApplication::clipboard()->clear();
  QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("beta gamma"));

  // Select All then Copy: the whole text, as the text export writes it (the
  // paragraph's line end first).
  QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
  // Select All copies through the text export, which writes the paragraph's line end before the
  // words.
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\nalpha beta gamma delta"));

  // A click on no link clears the selection.
  QTest::mouseClick(viewport(), Qt::LeftButton, {}, at("alpha"));
  // The click lands on plain text, so the selection is dropped.
  EXPECT_FALSE(View_HasSelection(d));
}

TEST_F(ViewTest, ADragOnAPageWithoutTextSelectsNothing) {
  Document& d = Load(Page("rules.html", "<HR><HR><HR>"));
  QTest::mousePress(viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseMove(viewport(), QPoint(60, 40));
  QTest::mouseRelease(viewport(), Qt::LeftButton, {}, QPoint(60, 40));
  EXPECT_FALSE(View_HasSelection(d));
  // An element of -1 marks a selection with no start.
  EXPECT_EQ(d.selection_start.element, -1);
  // Copy with nothing selected; the test only requires that it returns.
  QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);  // nothing to copy, nothing breaks
}

TEST_F(ViewTest, DraggingBelowTheViewScrollsAnEighthOfItOnEveryTimerStep) {
  Document& d = Load(Page("long.html", LongPage(200)));
  const int line = View_LineStep(viewport()->height());
  const QPoint press = Middle(d, TextElement(d, "number 1"));
  QTest::mousePress(viewport(), Qt::LeftButton, {}, press);
  // A point 20 pixels below the viewport's bottom edge, so the drag is outside the view.
  const QPoint below(press.x(), viewport()->height() + 20);
  QTest::mouseMove(viewport(), below);
  // The move alone scrolls one line and starts auto scrolling.
  EXPECT_EQ(window->scroll_y, line) << "the move itself scrolls once";
  EXPECT_TRUE(view()->autoScrolling());
  // The timer's step is called directly, twice, one line each: 1 + 2 = 3 lines.
  view()->AutoScrollStep();
  view()->AutoScrollStep();
  EXPECT_EQ(window->scroll_y, 3 * line);
  // Back inside the view, a step scrolls nothing.
  QTest::mouseMove(viewport(), press);
  view()->AutoScrollStep();
  EXPECT_EQ(window->scroll_y, 3 * line) << "inside the view the timer does nothing";
  QTest::mouseRelease(viewport(), Qt::LeftButton, {}, press);
  // Releasing ends auto scrolling but keeps the selection made during the drag.
  EXPECT_FALSE(view()->autoScrolling());
  EXPECT_TRUE(View_HasSelection(d));
}

TEST_F(ViewTest, FindOfAJapaneseWordScrollsToItAndSelectsIt) {
  // 120 paragraphs come first, so the word lies below the first screen and Find has to scroll;
  // Sjis turns the text into Shift_JIS bytes, the form the page and the search use.
  const std::string page =
      LongPage(120) + platform::Sjis("<P>ここに検索語があります。<P>二つ目の検索語");
  Document& d = Load(Page("japanese.html", page));
  const std::string word = platform::Sjis("検索語");
  ASSERT_TRUE(view()->Find(word, false, FindDirection::kForward, true));
  // The exported selection is the bytes between the selection's ends, here exactly the Shift_JIS
  // word.
  std::optional<std::string> selected = Text_ExportSelection(window, d);
  ASSERT_TRUE(selected);
  EXPECT_EQ(*selected, word);
  const Element& start = d.elements[static_cast<std::size_t>(d.selection_start.element)];
  EXPECT_GT(window->scroll_y, 0);
  // The view scrolls to the top of the element holding the match, held at the scroll limit.
  EXPECT_EQ(window->scroll_y, std::min(start.top, d.scroll_limit_y));
  const TextPosition first = d.selection_start;

  // FindAgain moves on to the second occurrence, in the last paragraph.
  ASSERT_TRUE(view()->FindAgain());
  EXPECT_NE(d.selection_start.element, first.element) << "the second one";
  // With no third match FindAgain fails and leaves the second one selected.
  EXPECT_FALSE(view()->FindAgain()) << "no third";
  EXPECT_NE(d.selection_start.element, first.element) << "the selection stays";

  // The dialog: OK only with text; its answer finds from the top.
  FindDialog dialog(*view(), {}, false);
  // The OK button stays disabled while the text field is empty.
  EXPECT_FALSE(dialog.okButton()->isEnabled());
  // The field takes Unicode text; window->find_text must come out as the Shift_JIS bytes.
  dialog.textField()->setText(QStringLiteral("検索語"));
  EXPECT_TRUE(dialog.okButton()->isEnabled());
  dialog.okButton()->click();
  // The dialog's search starts from the top, so it lands on the first occurrence again, not after
  // the second.
  EXPECT_EQ(d.selection_start.element, first.element);
  EXPECT_EQ(window->find_text, word);
}

TEST_F(ViewTest, BackAndForwardPutTheScrollPositionBackInTheView) {
  const std::string first = Page("first.html", LongPage(200));
  const std::string second = Page("second.html", LongPage(150));
  Document& d = Load(first);
  // 700 is a position inside the long first page, set before leaving it.
  view()->ScrollTo(0, 700);
  ASSERT_EQ(window->scroll_y, 700);
  Load(second);
  // A newly loaded page starts at the top.
  EXPECT_EQ(window->scroll_y, 0);
  // WindowHistory_Back returns 0 when it starts the step back.
  ASSERT_EQ(WindowHistory_Back(window), 0);
  RunUntilIdle();
  QCoreApplication::processEvents();
  // The very Document object from before is shown again, so its scroll position can be put back.
  EXPECT_EQ(view()->document(), &d) << "from the window's cache";
  EXPECT_EQ(window->scroll_y, 700);
  // 700 in scroll units, as the scroll bar counts.
  EXPECT_EQ(view()->verticalScrollBar()->value(), 700 / d.scroll_unit_y)
      << "the scroll bar shows it too";
  ASSERT_EQ(WindowHistory_Forward(window), 0);
  RunUntilIdle();
  // The second page was left at 0, so Forward puts 0 back.
  EXPECT_EQ(window->scroll_y, 0);
}

TEST_F(ViewTest, SaveAsWritesTheSourceAndTheTextExport) {
  const std::string source = "<TITLE>Saved</TITLE><H1>Heading</H1><P>Some <B>bold</B> words.";
  Load(Page("save.html", source));
  const std::string html = dir.path() + "/out.html";
  const std::string text = dir.path() + "/out.txt";
  EXPECT_EQ(view()->SaveAs(html, SaveFormat::kHtml), SaveResult::kSaved);
  EXPECT_EQ(view()->SaveAs(text, SaveFormat::kText), SaveResult::kSaved);
  // The HTML form is the page's source byte for byte.
  EXPECT_EQ(ReadFile(html), source);
  // The text form uses CR LF line ends, with blank lines around the heading and before the
  // paragraph, and the bold words as plain text.
  EXPECT_EQ(ReadFile(text), "\r\nHeading\r\n\r\n\r\nSome bold words.");
}

}  // namespace
}  // namespace kv::shell::test
