// The text export: wrapping at 72 columns, rules, breaks and vertical space,
// preformatted text, Japanese line breaking, and the selection.
#include "document/text_export.h"

#include <gtest/gtest.h>

#include "build_support.h"
#include "core/preferences.h"
#include "export_check.h"
#include "hex.h"
#include "support/prefs_guard.h"

namespace kv {
namespace {

using test::Harness;

class TextExportTest : public ::testing::Test {
 protected:
  // Parses html in the given harness and exports the whole document as text; a missing document or
  // a failed export fails the test and returns an empty string, so later comparisons fail instead
  // of crashing.
  std::string Export(Harness& h, std::string_view html) {
    const Document* d = h.Html(html);
    EXPECT_TRUE(d);
    std::optional<std::string> text = d ? Text_ExportDocument(nullptr, *d) : std::nullopt;
    EXPECT_TRUE(text);
    return text.value_or("");
  }

  test::PrefsGuard prefs_;
};

TEST_F(TextExportTest, AParagraphOfAHundredWordsWrapsAtSpaces) {
  // Every third word, from i = 0, is longerwordN and the rest wordN, each followed by one space,
  // so the text has many break points and ends with a space.
  std::string words;
  for (int i = 0; i < 100; ++i)
    words += (i % 3 ? "word" : "longerword") + std::to_string(i) + " ";
  Harness h;
  const std::string text = Export(h, words);
  EXPECT_EQ(test::LongLine(text), "");
  std::string rejoined;
  std::size_t start = 0;
  // Walks the CR LF-terminated lines, moving start past each two-byte line end; whatever follows
  // the last CR LF is added after the loop.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string_view line = std::string_view(text).substr(start, end - start);
    EXPECT_EQ(line.back(), ' ') << "every line ends at a space: " << line;
    // The next word would not have fitted.
    const std::size_t next = text.find(' ', end + 2);
    // next - end - 2 is the length of the first word on the following line: a 70-byte line
    // followed by word12 gives 70 + 6 = 76, past 72, so the break was needed.
    if (next != std::string::npos) {
      EXPECT_GT(line.size() + (next - end - 2), 72u) << line;
    }
    // The lines are joined without their CR LF; getting the input back exactly shows the wrap only
    // inserted line ends after spaces.
    rejoined += line;
  }
  rejoined += text.substr(start);
  EXPECT_EQ(rejoined, words) << "nothing lost, nothing added";
}

TEST_F(TextExportTest, ElementsAsLines) {
  struct Case {
    const char* name;
    std::string html;
    std::string text;
  };
  const std::string rule(72, '-');
  // Each case gives the exact bytes expected: a heading may open the text with a CR LF, and
  // preformatted text keeps its tab and turns each LF into CR LF.
  const Case cases[] = {
      {"a rule is 72 dashes on a line of its own", "a<HR>b", "a\r\n" + rule + "\r\nb"},
      {"vertical space is line ends", "a<P>b<P><P>c", "a\r\nb\r\n\r\nc"},
      {"a break at the start of a line writes nothing", "<BR><BR>a", "a"},
      {"a break after text ends the line", "a<BR>b", "a\r\nb"},
      {"preformatted lines stay as they are, with tabs", "<PRE>  a\tb\n\nc</PRE>",
       "  a\tb\r\n\r\nc\r\n"},
      {"list items", "<UL><LI>one<LI>two</UL>", "* one\r\n* two\r\n"},
      {"a heading has a line of space around it", "<H1>T</H1>x", "\r\nT\r\n\r\nx"},
  };
  for (const Case& c : cases) {
    Harness h;
    EXPECT_EQ(test::Hex(Export(h, c.html)), test::Hex(c.text)) << c.name;
  }
}

TEST_F(TextExportTest, WordsLongerThanALineAreCutAtItsEnd) {
  Harness h;
  // After "ab " the 100-byte word cannot fit, so it starts a new line and is cut at 72 bytes,
  // leaving 100 - 72 = 28 for the third line.
  const std::string word(100, 'x');
  EXPECT_EQ(Export(h, "ab " + word),
            "ab \r\n" + std::string(72, 'x') + "\r\n" + std::string(28, 'x'));
  // No break is allowed after "(": the cut falls before the double-byte
  // character that would end past column 72.
  const std::string kanji = test::Sjis("漢");
  Harness h2;
  // 71 opening brackets plus a two-byte kanji would end at column 73, so the first line holds only
  // the brackets.
  EXPECT_EQ(test::Hex(Export(h2, std::string(71, '(') + kanji + kanji)),
            test::Hex(std::string(71, '(') + "\r\n" + kanji + kanji));
}

TEST_F(TextExportTest, JapaneseWrapsWithoutSplittingCharactersOrStartingWithAStop) {
  // 35 kanji take 70 bytes; then "。" must not begin the next line.
  std::string line;
  for (int i = 0; i < 36; ++i)
    line += test::Sjis("本");
  const std::string stop = test::Sjis("。");
  // The first input puts a 72-byte run before the stop; the second puts a 70-byte run and two
  // stops, where the first stop reaches column 72 and the second would begin the next line.
  for (const std::string& html : {line + stop + line, line.substr(0, 70) + stop + stop + line}) {
    Harness h;
    const Document* d = h.Html(html);
    ASSERT_TRUE(d);
    const TextWriter writer = test::WriteDocument(*d);
    EXPECT_EQ(test::LongLine(writer.out), "");
    EXPECT_EQ(test::LineEndingInsidePair(writer.out), "");
    EXPECT_EQ(test::WrappedLineWithBadStart(writer), "");
    // A non-empty wrapped record shows a wrap did happen, so the checks above are not met by text
    // that never broke.
    EXPECT_FALSE(writer.wrapped.empty());
  }
}

// A bold, italic or linked run that ends at the edge of the line is followed by
// a run of its own; a stop that opens that run must not begin the next line.
TEST_F(TextExportTest, AMarkAfterARunThatEndsAtTheEdgeStaysOnItsLine) {
  std::string words = "wordy";  // 61 columns with the space after it
  for (int i = 0; i < 11; ++i)
    words += " word";
  const std::string kanji = [] {
    std::string k;
    for (int i = 0; i < 35; ++i)
      k += test::Sjis("本");
    return k;
  }();
  struct Case {
    const char* name;
    std::string html;
    std::string second_line;  // how the second line begins
  };
  // wordy and the eleven words take 60 columns, the space 61, so seventy-two (11 columns) ends at
  // 72 and seventy-on (10) at 71; the 35 kanji take 70 bytes.
  const Case cases[] = {
      {"bold run to column 72, then a full stop", words + " <B>seventy-two</B>. Next words.",
       "seventy-two. Next"},
      {"link to column 72, then an exclamation mark",
       words + " <A HREF=x.html>seventy-two</A>! Next", "seventy-two! Next"},
      {"italic run to column 71, then two closing marks", words + " <I>seventy-on</I>.) Next",
       "seventy-on.) Next"},
      {"two runs to column 72, then a full stop: the second moves with it",
       words + " <B>seventy</B><I>-two</I>. Next", "-two. Next"},
      {"kanji to 70 bytes, bold kanji to 72, then a Japanese full stop",
       kanji + "<B>" + test::Sjis("本") + "</B>" + test::Sjis("。") + "x",
       test::Sjis("本。") + "x"},
  };
  for (const Case& c : cases) {
    Harness h;
    const std::string text = Export(h, c.html);
    // Only the bytes just after the first CR LF are compared, as many as second_line has; the line
    // must begin with the run that moved down together with its mark.
    const std::size_t end = text.find("\r\n");
    ASSERT_NE(end, std::string::npos) << c.name << ": " << test::Hex(text);
    EXPECT_EQ(text.substr(end + 2, c.second_line.size()), c.second_line)
        << c.name << ": " << test::Hex(text);
    EXPECT_EQ(test::LongLine(text), "") << c.name;
  }
}

TEST_F(TextExportTest, ASelectionGivesExactlyTheSelectedBytes) {
  Harness h;
  Document* d = h.Html("<P>first text<BR>middle<BR>last text");
  ASSERT_TRUE(d);
  // VSPACE, "first text", BREAK, "middle", BREAK, "last text", END
  EXPECT_FALSE(Text_ExportSelection(nullptr, *d)) << "nothing selected";
  // Positions are element and byte offset in the list above: offset 6 of first text starts at
  // text, and offset 4 of last text stops before its space.
  d->selection_start = {1, 6};
  d->selection_end = {5, 4};
  EXPECT_EQ(Text_ExportSelection(nullptr, *d), "text\r\nmiddle\r\nlast");
  d->selection_start = {3, 1};
  d->selection_end = {3, 4};
  EXPECT_EQ(Text_ExportSelection(nullptr, *d), "idd");
  d->selection_start = {3, 4};
  // The end offset 100 is held to the six bytes of middle, leaving le from offset 4.
  d->selection_end = {3, 100};
  EXPECT_EQ(Text_ExportSelection(nullptr, *d), "le") << "offsets are kept inside the text";
  d->selection_start = {5, 0};
  // Start at element 5 and end at element 1: the export gives all of last text.
  d->selection_end = {1, 3};
  EXPECT_EQ(Text_ExportSelection(nullptr, *d), "last text") << "an end before the start";
}

}  // namespace
}  // namespace kv
