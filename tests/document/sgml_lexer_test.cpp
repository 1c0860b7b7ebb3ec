// The SGML lexer, as tables of input and the events it gives. Every input is fed
// in one block, one byte at a time, and split in two at every offset; all must
// give the same events and the same source.
#include "document/sgml_lexer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/preferences.h"
#include "hex.h"
#include "platform/text_codec.h"
#include "recording_target.h"
#include "support/prefs_guard.h"

namespace kv {
namespace {

using test::Hex;
using test::RecordingTarget;

// The result of one feed: what the target recorded, and the Japanese code the parser detected.
struct Parse {
  std::string events;
  std::string source;
  JapaneseCode detected = JapaneseCode::kNone;
};

// Feeds `input` in blocks that end at the given offsets, then finishes.
Parse Feed(std::string_view input, const std::vector<std::size_t>& cuts) {
  // A fresh target for each feed, so no events carry over between ways of feeding.
  RecordingTarget target;
  SgmlParserPtr parser = SGML_Create(nullptr, TagTable_Html(), &target, 0);
  EXPECT_TRUE(parser);
  std::size_t from = 0;
  // Cuts must rise. Each block runs from the previous cut to this one: "abcd" with cuts {1, 3}
  // gives "a" and "bc" here, then "d" after the loop.
  for (std::size_t cut : cuts) {
    SGML_PutBlock(*parser, input.substr(from, cut - from));
    from = cut;
  }
  SGML_PutBlock(*parser, input.substr(from));
  // Finish takes the parser, and the target must report exactly one finish.
  SGML_Finish(std::move(parser));
  EXPECT_EQ(target.finished, 1);
  return {target.Events(), target.source, target.detected_code};
}

// The parse of `input` fed whole, after checking that every other way of
// feeding it gives the same.
Parse ParseAllWays(std::string_view input, const std::string& name) {
  Parse whole = Feed(input, {});
  // Cuts at 1 through size-1 feed one byte per block. An input of zero or one byte gets no cuts
  // and is simply fed whole again.
  std::vector<std::size_t> every;
  for (std::size_t i = 1; i < input.size(); ++i)
    every.push_back(i);
  Parse bytewise = Feed(input, every);
  EXPECT_EQ(bytewise.events, whole.events) << name << ": byte by byte";
  EXPECT_EQ(bytewise.source, whole.source) << name << ": byte by byte";
  // Size-1 more feeds, e.g. a four-byte input is split at 1, 2 and 3.
  for (std::size_t split = 1; split < input.size(); ++split) {
    Parse halves = Feed(input, {split});
    EXPECT_EQ(halves.events, whole.events) << name << ": split at " << split;
    EXPECT_EQ(halves.source, whole.source) << name << ": split at " << split;
  }
  // Only the whole feed's result is returned; the others only have to agree with it.
  return whole;
}

struct Case {
  const char* name;
  std::string input;
  std::string events;
};

void ExpectEvents(const Case& c) {
  // Only events are compared with the expectation; sources are checked only for agreement between
  // the ways of feeding.
  EXPECT_EQ(ParseAllWays(c.input, c.name).events, c.events) << c.name;
}

template <std::size_t N>
void ExpectEvents(const Case (&cases)[N]) {
  for (const auto& c : cases)
    ExpectEvents(c);
}

class SgmlLexerTest : public ::testing::Test {
 protected:
  SgmlLexerTest() {
    // Conversion mode 2, tag_attribute on and nbsp 127 are the baseline the expected strings
    // assume; tests that need another value change it in their body.
    Prefs().code_conversion = 2;
    Prefs().tag_attribute = true;
    Prefs().nbsp = 127;
  }
  test::PrefsGuard prefs_;
};

TEST_F(SgmlLexerTest, Tags) {
  // Expected tags list attributes in the table's index order, not input order, e.g. ALT before SRC
  // in IMG.
  const Case cases[] = {
      {"start tags in any case and spacing", "<P>a<p>b<p >c", "<P>\"a\"<P>\"b\"<P>\"c\""},
      {"attribute after a line end", "<P\nALIGN=center>", "<P ALIGN=\"center\">"},
      {"attribute names in any case, quoted and bare values, flags",
       "<img Src=\"a b.gif\" alt='it''s' ISMAP width=10>",
       "<IMG ALT=\"it\" ISMAP SRC=\"a b.gif\" WIDTH=\"10\">"},
      {"empty values and \"=\" with nothing after it", "<IMG ALT=\"\" SRC=>", "<IMG ALT=\"\" SRC>"},
      {"a repeated attribute keeps its last value", "<A HREF=a HREF=b>", "<A HREF=\"b\">"},
      {"unknown tags and attributes are dropped", "<FOO a=b>x</FOO><P FOO=1 ALIGN=x>",
       "\"x\"<P ALIGN=\"x\">"},
      {"\"<\" before a space starts a junk tag", "a < b and c > d", "\"a  d\""},
      {"\"<>\" is dropped", "a<>b", "\"ab\""},
      {"a tag name with an odd byte is dropped to \">\"", "a<P\"x>b", "\"a\"<P>\"b\""},
      {"comments", "<!-- a -- b -->x<!---->y<!-- z --->w", "\"xyw\""},
      {"declarations", "<!DOCTYPE html>x<!x-->y<!>z<!->v", "\"xyzv\""},
      // Each tag starts with empty slots: nothing of the first A reaches the second.
      {"attributes never leak from an earlier tag",
       "<A HREF=x NAME=n TITLE='t'></A><A HREF=y></A><A NAME></A>",
       "<A HREF=\"x\" NAME=\"n\" TITLE=\"t\"></A><A HREF=\"y\"></A><A NAME></A>"},
      {"an overlong tag name matches nothing",
       "<P" + std::string(100, 'P') + ">x<" + std::string(100, 'A') + " HREF=y>z", "\"xz\""},
  };
  ExpectEvents(cases);
}

TEST_F(SgmlLexerTest, EndTagsAndTheOpenElementStack) {
  // In the first case, </UL> closes the PRE still open inside it and then the UL; the later </PRE>
  // finds nothing open and is dropped.
  const Case cases[] = {
      {"an end tag closes what was opened inside", "<UL><LI>x<PRE>y</UL></PRE>z",
       "<UL><LI>\"x\"<PRE>\"y\"</PRE></UL>\"z\""},
      {"character formats pass one for one", "<B><I>x</B></I>", "<B><I>\"x\"</B></I>"},
      {"an unnested end tag with nothing open", "</EM>x", "</EM>\"x\""},
      {"\"</>\" closes the innermost", "<UL><OL>a</>b</>c</>", "<UL><OL>\"a\"</OL>\"b\"</UL>\"c\""},
      {"end tags of empty elements and unknown ones are dropped", "<P>a</P></FOO>b", "<P>\"ab\""},
      {"junk after an end tag name is skipped", "<H1>a</H1 junk>b", "<H1>\"a\"</H1>\"b\""},
      {"open elements are not closed at the end", "<HTML><BODY>x", "<HTML><BODY>\"x\""},
  };
  ExpectEvents(cases);
}

TEST_F(SgmlLexerTest, LiteralElements) {
  // Inside XMP, PLAINTEXT and LISTING, only the element's own end tag, with ">" right after the
  // name, leaves literal mode.
  const Case cases[] = {
      {"markup and entities stay text in XMP", "<XMP><B>&amp;</xmp>x",
       "<XMP>\"<B>&amp;\"</XMP>\"x\""},
      {"nothing may stand between the name and \">\"", "<XMP>a</XMP >b", "<XMP>\"a</XMP >b\""},
      {"a second \"<\" may begin the end tag", "<XMP>a<</XMP>b", "<XMP>\"a<\"</XMP>\"b\""},
      {"PLAINTEXT and LISTING", "<PLAINTEXT>a<P></PLAINTEXT><LISTING>&lt;</LISTING>",
       "<PLAINTEXT>\"a<P>\"</PLAINTEXT><LISTING>\"&lt;\"</LISTING>"},
      {"a literal \"<\" left at the end is text", "<XMP>a</XM", "<XMP>\"a</XM\""},
  };
  ExpectEvents(cases);
}

TEST_F(SgmlLexerTest, ReferencesInText) {
  // In "numbers", &#0; gives nothing, and the "<" that ends &#65 is consumed, so "b>" is left as
  // text rather than a tag.
  const Case cases[] = {
      {"named entities", "&lt;b&gt;", "&lt;\"b\"&gt;"},
      {"the ending byte of a known entity is consumed", "&amp x", "&amp;\"x\""},
      {"entity names are case-sensitive", "&Amp;", "\"&Amp;\""},
      {"unknown entities are text", "&foo; & x &", "\"&foo; & x &\""},
      {"numbers", "&#65;&#0;&#65<b>", "\"AAb>\""},
      {"letters after the digits are part of the reference", "&#65abc;d", "\"Ad\""},
      // No reference makes a NUL byte, and no number overflows.
      {"numbers too large for a byte give nothing", "a&#256;b&#99999999999999999999999;c",
       "\"abc\""},
      {"the Latin-1 shift", "&#233;&#160;&#169;&#174;&#192;&#255;",
       "\"\\xC9\\x7F\\xB7\\xD7\\xA0\\xDF\""},
      // Characters the shift cannot place are written in Shift-JIS, or as "?".
      {"numbers the shift cannot place", "&#177;&#215;&#247;&#147;&#150;&#161;",
       "\"" + Hex(platform::Sjis("±×÷“")) + "??\""},
      {"a reference left at the end is ended", "AT&T x&amp", "\"AT&T x\"&amp;"},
      {"a number left at the end", "a&#66", "\"aB\""},
      {"an overlong entity name stays text", "&" + std::string(100, 'a') + ";",
       "\"&" + std::string(100, 'a') + ";\""},
  };
  ExpectEvents(cases);
}

TEST_F(SgmlLexerTest, ReferencesInAttributeValues) {
  // In values, references become plain bytes, with no entity events; an unknown one keeps its
  // ending byte in the value.
  const Case cases[] = {
      {"named", "<A HREF=x&amp;y>", "<A HREF=\"x&y\">"},
      {"numeric in quotes", "<A HREF='x&#38;y'>", "<A HREF=\"x&y\">"},
      {"unknown stays with its ending byte", "<A HREF='x&foo;y'>", "<A HREF=\"x&foo;y\">"},
      {"an unknown reference ended by the closing quote", "<A HREF=\"a&b\" NAME=n>",
       "<A HREF=\"a&b\" NAME=\"n\">"},
      {"shy disappears", "<A TITLE='a&shy;b'>", "<A TITLE=\"ab\">"},
      {"no Latin-1 shift inside values", "<A TITLE='&#233;&eacute;'>", "<A TITLE=\"\\xE9\\xE9\">"},
      {"zero and numbers past a byte stay as they are", "<A TITLE='&#0;&#256;&#'>",
       "<A TITLE=\"&#0;&#256;&#\">"},
  };
  ExpectEvents(cases);
}

TEST_F(SgmlLexerTest, QuotedValuesAndTagAttribute) {
  // A single Case picks the non-template overload.
  ExpectEvents(Case{"with Tag_Attribute on, \">\" ends a quoted value", "<A HREF='a.html>b</A>",
                    "<A HREF=\"a.html\">\"b\"</A>"});
  // The fixture sets the preference again for each test, so turning it off here affects only this
  // test's second case.
  Prefs().tag_attribute = false;
  ExpectEvents(Case{"with it off, the value runs to its quote", "<A HREF='a.html>b</A>'>c",
                    "<A HREF=\"a.html>b</A>\">\"c\""});
}

// Values are kept whole up to the longest link an element can name; a longer one
// (a runaway quote) is dropped rather than cut, since a cut address leads
// elsewhere: the attribute stays, without value.
TEST_F(SgmlLexerTest, LongValuesAreWholeOrDropped) {
  // 65535 bytes is the longest value kept whole; 65536 is the shortest one dropped.
  const std::string longest(65535, 'v');
  const std::string too_long(65536, 'v');
  struct LongCase {
    const char* name;
    std::string input;
    std::string events;
  } cases[] = {
      {"the longest quoted value is whole", "<A TITLE=\"" + longest + "\">x",
       "<A TITLE=\"" + longest + "\">\"x\""},
      {"the longest bare value is whole", "<A TITLE=" + longest + ">x",
       "<A TITLE=\"" + longest + "\">\"x\""},
      {"a quoted value past it has none", "<A HREF=a TITLE='" + too_long + "' NAME=n>x",
       "<A HREF=\"a\" NAME=\"n\" TITLE>\"x\""},
      {"a bare value past it has none", "<IMG SRC=" + too_long + " ALT=a>", "<IMG ALT=\"a\" SRC>"},
      {"a reference that passes the limit", "<A HREF='" + std::string(65534, 'v') + "&amp;'>",
       "<A HREF>"},
      {"the next value is whole again", "<A TITLE='" + too_long + "'><A TITLE=b>",
       "<A TITLE><A TITLE=\"b\">"},
  };
  // Feeding every way would mean about 65536 feeds per input, so each is fed whole and in three
  // blocks instead.
  for (const auto& c : cases) {
    Parse whole = Feed(c.input, {});
    EXPECT_EQ(whole.events, c.events) << c.name;
    // The cuts fall at a third and at half the input, e.g. 100 and 150 for a 300-byte input.
    EXPECT_EQ(Feed(c.input, {c.input.size() / 3, c.input.size() / 2}).events, c.events)
        << c.name << ": in three blocks";
  }
}

TEST_F(SgmlLexerTest, SelfClosingStartTags) {
  // A "/" before ">" only closes the start tag; it adds no separate end event.
  const Case cases[] = {
      {"a \"/\" after the name", "a<BR/>b<hr/>c", "\"a\"<BR>\"b\"<HR>\"c\""},
      {"after a space", "a<BR />b", "\"a\"<BR>\"b\""},
      {"after quoted attributes, which are kept", "<IMG SRC=\"a.gif\" ALT='x'/>",
       "<IMG ALT=\"x\" SRC=\"a.gif\">"},
      {"after an attribute without value", "<INPUT TYPE=checkbox CHECKED/>",
       "<INPUT CHECKED TYPE=\"checkbox\">"},
      {"a bare value keeps its slashes", "<IMG SRC=/a/b/ ALT=x />",
       "<IMG ALT=\"x\" SRC=\"/a/b/\">"},
      {"a stray \"/\" among attributes stands for nothing", "<IMG / SRC=a / ALT=b>",
       "<IMG ALT=\"b\" SRC=\"a\">"},
      {"\"</\" is still an end tag", "<B>x</B>y", "<B>\"x\"</B>\"y\""},
  };
  ExpectEvents(cases);
}

// SCRIPT and STYLE are not in the tag table: their content is skipped up to their
// own end tag and reaches the target as nothing at all. NOSCRIPT is unknown too,
// so its content is shown, as it should be where no script runs.
TEST_F(SgmlLexerTest, ScriptAndStyleContentIsSkipped) {
  // In "an end tag with junk", the end tag stops at the first ">", which lies inside the quoted
  // junk, so the rest, from the quote on, is text and the quote shows as \x22.
  const Case cases[] = {
      {"script", "a<script>if (a < b && c > d) x();</script>b", "\"ab\""},
      {"style with attributes, in any case", "a<STYLE type=\"text/css\">p { x: y }</Style>b",
       "\"ab\""},
      {"markup and references in the content", "<SCRIPT><P>&amp;<!--</SCRIPT>x", "\"x\""},
      {"\"</\" inside a script string", "<script>d.write(\"</p><\\/script>\")</script>x", "\"x\""},
      {"another element's end tag", "<script>\"</style>\"</script>x", "\"x\""},
      {"a longer name is content", "<script></scripts></script >x", "\"x\""},
      {"an end tag with junk", "<style></style junk=\">\">x", "\"\\x22>x\""},
      {"a \"<\" before the end tag", "<script><</script>x", "\"x\""},
      {"a self-closed script still has content", "<script src=a.js/>x</script>y", "\"y\""},
      {"noscript content is shown", "<noscript><P>no script</noscript>", "<P>\"no script\""},
      {"an unterminated script runs to the end", "a<script>b</scr", "\"a\""},
      {"inside XMP it is text", "<XMP><script>x</XMP>", "<XMP>\"<script>x\"</XMP>"},
  };
  ExpectEvents(cases);
  // The source keeps the script: it is part of the document's bytes.
  EXPECT_EQ(Feed("<script>x</script>", {}).source, "<script>x</script>");
}

TEST_F(SgmlLexerTest, JapaneseInputPassesTheConverter) {
  // Expected Japanese text is built from the converter's Shift-JIS output, so EUC and JIS inputs
  // are expected in that form.
  const std::string nichi = platform::Sjis("日");
  const Case cases[] = {
      {"EUC text", "<TITLE>\xC6\xFC</TITLE>", "<TITLE>\"" + Hex(nichi) + "\"</TITLE>"},
      {"JIS text", "a\x1B$BF|\x1B(Bb", "\"a" + Hex(nichi) + "b\""},
      {"a Latin-1 letter keeps the tag after it", "caf\xE9<BR>x", "\"caf\\xE9\"<BR>\"x\""},
      {"a Latin-1 letter at the very end", "caf\xE9", "\"caf\\xE9\""},
      {"EUC in a value", "<A TITLE=\xC6\xFC>", "<A TITLE=\"" + Hex(nichi) + "\">"},
  };
  ExpectEvents(cases);
  // Detection is checked on whole feeds only.
  EXPECT_EQ(Feed("<P>\xC6\xFC", {}).detected, JapaneseCode::kEuc);
  EXPECT_EQ(Feed("\x1B$BF|", {}).detected, JapaneseCode::kJis);
  EXPECT_EQ(Feed(nichi, {}).detected, JapaneseCode::kShiftJis);
}

TEST_F(SgmlLexerTest, TheSourceHoldsTheBytesTheLexerRead) {
  struct SourceCase {
    const char* name;
    std::string input;
    std::string source;
  } cases[] = {
      {"line ends as they came", "a\r\nb\rc\n", "a\r\nb\rc\n"},
      {"after conversion", "\xC6\xFC", platform::Sjis("日")},
      // The byte that ends an unreplaced reference in a value is read once.
      {"the end of a reference in a value", "<A TITLE='&foo\x82\xA0'>", "<A TITLE='&foo\x82\xA0'>"},
      {"the end of an unknown entity in text", "&foo<P>", "&foo<P>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Hex(ParseAllWays(c.input, c.name).source), Hex(c.source)) << c.name;
  // The value keeps both bytes after the unknown reference, each written with the target's \xNN
  // escape.
  EXPECT_EQ(Feed("<A TITLE='&foo\x82\xA0'>", {}).events, "<A TITLE=\"&foo\\x82\\xA0\">");
}

TEST_F(SgmlLexerTest, BlocksFinishAndAbort) {
  RecordingTarget target;
  SgmlParserPtr parser = SGML_Create(nullptr, TagTable_Html(), &target, 100);
  SGML_PutBlock(*parser, "<P>a");
  SGML_PutBlock(*parser, "b");
  SGML_PutString(*parser, "c&amp");
  // Each PutBlock gives one block-done call; the PutString call adds none.
  EXPECT_EQ(target.blocks_done, 2);
  SGML_Abort(std::move(parser), -7);
  EXPECT_EQ(target.aborted, 1);
  EXPECT_EQ(target.abort_error, -7);
  EXPECT_EQ(target.finished, 0);
  EXPECT_EQ(target.Events(), "<P>\"abc\"");  // an abort ends no pending reference

  // A target without the optional operations (as the map, hotlist and history
  // readers are) gets everything else.
  RecordingTarget plain;
  // The class is swapped before the parser is created, so the parser sees the two optional slots
  // as empty from the start.
  plain.isa = &test::RecordingClassWithoutOptional();
  parser = SGML_Create(nullptr, TagTable_Html(), &plain, 0);
  SGML_PutBlock(*parser, "<MAP NAME=m><AREA HREF=a></MAP>");
  SGML_Finish(std::move(parser));
  EXPECT_EQ(plain.Events(), "<MAP NAME=\"m\"><AREA HREF=\"a\"></MAP>");
  EXPECT_EQ(plain.finished, 1);
  // Without add_source, the source stays empty although the markup was parsed.
  EXPECT_EQ(plain.source, "");
}

TEST_F(SgmlLexerTest, ConversionOffPassesBytesAndShiftsNothing) {
  Prefs().code_conversion = 0;
  // With conversion at 0, bytes pass unchanged and &#233; gives byte 0xE9 itself, with no Latin-1
  // shift.
  ExpectEvents(Case{"mode 0", "\xC6\xFC&#233;\x1B$B", "\"\\xC6\\xFC\\xE9\\x1B$B\""});
}

TEST(TagTableTest, IsSortedAndFindsEveryName) {
  const TagTable& table = TagTable_Html();
  ASSERT_EQ(table.tags.size(), 67u);
  ASSERT_EQ(table.entity_names.size(), 70u);
  // Each tag must be found at its own index both by its stored name and in lowercase; this holds
  // only if lookup ignores case and no two names collide. Each attribute is looked up by its
  // stored spelling.
  for (std::size_t i = 0; i < table.tags.size(); ++i) {
    const TagInfo& tag = table.tags[i];
    std::string lower(tag.name);
    for (char& ch : lower)
      ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(TagTable_FindTag(table, tag.name), static_cast<int>(i)) << tag.name;
    EXPECT_EQ(TagTable_FindTag(table, lower), static_cast<int>(i)) << tag.name;
    for (std::size_t a = 0; a < tag.attributes.size(); ++a)
      EXPECT_EQ(TagInfo_FindAttribute(tag, tag.attributes[a]), static_cast<int>(a))
          << tag.name << " " << tag.attributes[a];
  }
  for (std::size_t i = 0; i < table.entity_names.size(); ++i)
    EXPECT_EQ(TagTable_FindEntity(table, table.entity_names[i]), static_cast<int>(i))
        << table.entity_names[i];
  // Neither a shorter nor a longer name may match: "H" and "XMPX" give -1, and entity lookup stays
  // case-sensitive.
  EXPECT_EQ(TagTable_FindTag(table, "H"), -1);
  EXPECT_EQ(TagTable_FindTag(table, "XMPX"), -1);
  EXPECT_EQ(TagTable_FindEntity(table, "Amp"), -1);
  // Spot checks of the numbers other subsystems rely on.
  EXPECT_EQ(TagTable_FindTag(table, "XMP"), HTML_XMP);
  EXPECT_EQ(TagTable_FindTag(table, "INPUT"), 33);
  EXPECT_EQ(TagInfo_FindAttribute(table.tags[HTML_INPUT], "value"), 11);
  EXPECT_EQ(TagInfo_FindAttribute(table.tags[HTML_L], "INDEX"), 3);
  EXPECT_EQ(TagTable_FindEntity(table, "yuml"), 69);
  // shy maps to an empty value, which is why it vanishes inside attribute values.
  EXPECT_EQ(table.entity_values[static_cast<std::size_t>(TagTable_FindEntity(table, "shy"))], "");
}

}  // namespace
}  // namespace kv
