// The HTML builder beyond the golden fixtures: white space and preformatted text
// as tables, the faults it must not have (a shared last byte, list levels past
// the stack, long runs, a full pool), the detected Japanese code across links,
// the pairing of indentation, the wait for a "#fragment", titles in the history,
// and how a stream ends.
#include <gtest/gtest.h>

#include <string>

#include "access/stream_classes.h"
#include "build_support.h"
#include "core/error.h"
#include "core/preferences.h"
#include "document/doc_builder.h"
#include "document/document_dump.h"
#include "document/html_stream.h"
#include "document/paragraph_style.h"
#include "document/sgml_lexer.h"
#include "document/text_export.h"
#include "export_check.h"
#include "hex.h"
#include "support/prefs_guard.h"

namespace kv {
namespace {

using test::Cuts;
using test::Harness;

// The text and line structure of a document: text runs in quotes, BR for a break,
// TAB for a tab; other elements are left out.
std::string Texts(const Document& document) {
  std::string out;
  // The walk follows each element's next index instead of array order, starting at 0 and stopping
  // at a negative index; starting at -1 when the array is empty keeps index 0 from being read.
  for (std::int32_t i = document.elements.empty() ? -1 : 0; i >= 0;
       i = document.elements[static_cast<std::size_t>(i)].next) {
    const Element& e = document.elements[static_cast<std::size_t>(i)];
    std::string item;
    // Text goes through test::Hex, so a Shift-JIS run shows as \xNN pairs, and expected strings
    // must be built with Hex too.
    if (e.type == EL_TEXT) item = "\"" + test::Hex(Document_Text(document, e)) + "\"";
    if (e.type == EL_BREAK) item = "BR";
    if (e.type == EL_TAB) item = "TAB";
    // Skipped elements are dropped before the separator is written, so TEXT, VSPACE, BREAK yields
    // "\"a\" BR" with one space, never two.
    if (item.empty()) continue;
    if (!out.empty()) out += ' ';
    out += item;
  }
  return out;
}

// The name labels a failing row, html is fed to the builder, and texts is the exact string Texts
// must return.
struct TextCase {
  const char* name;
  std::string html;
  std::string texts;
};

class HtmlBuilderTest : public ::testing::Test {
 protected:
  test::PrefsGuard prefs_;
};

TEST_F(HtmlBuilderTest, WhiteSpaceAndPreformattedText) {
  // The Shift-JIS bytes of the two kanji, reused by several rows whose expected runs are written
  // through Hex.
  const std::string nihon = test::Sjis("日本");
  const TextCase cases[] = {
      {"line end between Latin words", "one\ntwo", "\"one two\""},
      {"line end between Japanese characters", test::Sjis("日\n本"),
       "\"" + test::Hex(nihon) + "\""},
      {"line end from Latin to Japanese", test::Sjis("ab\n日本"), "\"ab" + test::Hex(nihon) + "\""},
      {"a second byte that could lead is not a lead", test::Sjis("本a\nb"),
       "\"" + test::Hex(test::Sjis("本")) + "a b\""},
      {"leading and repeated spaces", "  a  \t b ", "\"a b \""},
      {"an entity keeps the spaces around it", "x &lt; y", "\"x < y\""},
      {"a line end before an entity is a space", "a\n&amp;b", "\"a &b\""},
      {"a space after an image is kept", "a <IMG SRC=i.gif> b", "\"a \" \" b\""},
      {"text after a link is not part of it", "<A HREF=x>in</A> out", "\"in\" \" out\""},
      {"PRE keeps line ends inside an inline tag", "<PRE><CODE>a\nb</CODE></PRE>",
       "BR \"a\" BR \"b\" BR"},
      {"PRE keeps line ends inside a link", "<PRE><A HREF=x>a\nb</A></PRE>",
       "BR \"a\" BR \"b\" BR"},
      {"PRE keeps tabs and spaces", "<PRE>a\t b  c</PRE>", "BR \"a\" TAB \" b  c\" BR"},
      {"PRE takes CR LF as one line end", "<PRE>a\r\nb\rc\n\nd</PRE>",
       "BR \"a\" BR \"b\" BR \"c\" BR BR \"d\" BR"},
      {"a heading inside PRE fills, PRE resumes after it", "<PRE>a<H2>b\nc</H2>d\ne</PRE>",
       "BR \"a\" BR \"b c\" BR \"d\" BR \"e\" BR"},
      {"XMP keeps markup as text", "<XMP>a <B>b</B>\nc</XMP>", "BR \"a <B>b</B>\" BR \"c\" BR"},
      {"white space before a pending style is dropped", "<H1>\n  x</H1>", "BR \"x\" BR"},
  };
  // Every row is fed whole and again a byte at a time, and both must give the same texts. This
  // catches state that must carry across calls, such as a CR waiting for LF, a pending line end or
  // a lead byte split from its second byte.
  for (const TextCase& c : cases) {
    for (Cuts how : {Cuts::kWhole, Cuts::kBytes}) {
      Harness h;
      const Document* d = h.Html(c.html, how);
      ASSERT_TRUE(d) << c.name;
      EXPECT_EQ(Texts(*d), c.texts) << c.name << (how == Cuts::kBytes ? " (byte by byte)" : "");
    }
  }
}

// The two builders write to different documents, and their calls are interleaved. If one builder's
// last byte leaked into the other, b's space after "x" or its LF after a's CR would be handled
// wrongly.
TEST_F(HtmlBuilderTest, EachBuilderHasItsOwnLastByte) {
  Harness h;
  test::TestLoad load_a("http://a.example/"), load_b("http://b.example/");
  WindowDocuments other;
  auto a = Builder_Create(h.view, *load_a.request, false);
  auto b = Builder_Create(other, *load_b.request, false);
  ASSERT_TRUE(a && b);
  // b has an open run ending in a letter when a adds a space: b's next space is
  // still the first after its letter.
  Builder_AddString(*b, "x");
  Builder_AddChar(*a, 'y');
  Builder_AddChar(*a, ' ');
  Builder_AddChar(*b, ' ');
  Builder_AddChar(*b, 'z');
  // a ends a preformatted line with CR; b's LF is a line end of its own.
  Builder_SetStyle(*a, STYLE_PRE);
  Builder_SetStyle(*b, STYLE_PRE);
  Builder_AddChar(*a, '\r');
  Builder_AddChar(*b, '\n');
  // By the expected strings, each builder keeps its own run and gets two breaks: one from entering
  // PRE and one from its own line end. a's CR counts as a full line end even though no LF follows.
  EXPECT_EQ(Texts(*b->document), "\"x z\" BR BR");
  EXPECT_EQ(Texts(*a->document), "\"y \" BR BR");
}

// One OL holds 40 nested UL levels, so the deepest nesting is 1 + 40 = 41 lists.
TEST_F(HtmlBuilderTest, ListsDeeperThanTheStackStillPairUpAndTheOuterListKeepsCounting) {
  std::string html = "<OL><LI>a";
  for (int i = 0; i < 40; ++i)
    html += "<UL><LI>x";
  for (int i = 0; i < 40; ++i)
    html += "</UL>";
  html += "<LI>b</OL>";
  Harness h;
  const Document* d = h.Html(html);
  ASSERT_TRUE(d);
  // These are running balances over the element array. A negative balance would mean an end came
  // before its begin, and a nonzero total at the end would mean a list or item was left unclosed.
  int lists = 0, items = 0, deepest = 0;
  for (const Element& e : d->elements) {
    lists += e.type == EL_LIST_BEGIN ? 1 : e.type == EL_LIST_END ? -1 : 0;
    items += e.type == EL_ITEM_BEGIN ? 1 : e.type == EL_ITEM_END ? -1 : 0;
    ASSERT_GE(lists, 0);
    ASSERT_GE(items, 0);
    deepest = std::max(deepest, lists);
  }
  EXPECT_EQ(lists, 0);
  EXPECT_EQ(items, 0);
  EXPECT_EQ(deepest, 41);
  // The second item of the outer list is numbered 2: its level survived.
  const std::string texts = Texts(*d);
  // The outer list's second item must carry the number text "2 " just before "b". It could not be
  // numbered that way if its counter had been lost under the 40 inner levels.
  EXPECT_NE(texts.find("\"2 \" \"b\""), std::string::npos) << texts;
}

// Each case closes blockquotes, lists, headings and definition lists in a different order. Every
// INDENT must still be matched by exactly one OUTDENT.
TEST_F(HtmlBuilderTest, IndentationPairsUpHoweverStylesAndListsNest) {
  const char* cases[] = {
      "<UL><LI><BLOCKQUOTE>q</BLOCKQUOTE></UL>after",
      "<BLOCKQUOTE>a<UL><LI><H2>x</H2></UL>b</BLOCKQUOTE>c",
      "<UL><LI><BLOCKQUOTE>q<UL><LI><BLOCKQUOTE>r</BLOCKQUOTE></UL>s</BLOCKQUOTE></UL>t",
      "<DL><DD>a<BLOCKQUOTE>b<DL><DD>c</DL></BLOCKQUOTE></DL>d",
      "<BLOCKQUOTE><BLOCKQUOTE>deep</BLOCKQUOTE>x</BLOCKQUOTE>y",
  };
  for (const char* html : cases) {
    Harness h;
    const Document* d = h.Html(html);
    ASSERT_TRUE(d) << html;
    // The depth may never go below zero at any element and must end at zero; the full dump is
    // printed with the failure so the unpaired element can be found.
    int depth = 0;
    for (const Element& e : d->elements) {
      depth += e.type == EL_INDENT ? 1 : e.type == EL_OUTDENT ? -1 : 0;
      EXPECT_GE(depth, 0) << html << "\n" << Document_Dump(*d);
    }
    EXPECT_EQ(depth, 0) << html << "\n" << Document_Dump(*d);
  }
}

// Five bytes are appended until the string reaches 70000, which is 14000 copies of "word ". The
// resize therefore cuts nothing, and the run ends in a space.
TEST_F(HtmlBuilderTest, LongRunsStayWhole) {
  std::string words;
  while (words.size() < 70000)
    words += "word ";
  words.resize(70000);
  const std::string word(70000, 'w');
  Harness h;
  // The "\n" after words follows a space, so it adds nothing. Element 1's text must equal words
  // byte for byte, trailing space included.
  const Document* d = h.Html("<P>" + words + "\n<P>" + word, Cuts::kMixed);
  ASSERT_TRUE(d);
  EXPECT_EQ(Document_Dump(*d),
            "VSPACE Normal space=1\n"
            "TEXT Normal \"word word word word word word word word word word word word ..."
            "word word word word \" (70000 bytes)\n"
            "VSPACE Normal space=1\n"
            "TEXT Normal \"wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww..."
            "wwwwwwwwwwwwwwwwwwww\" (70000 bytes)\n"
            "END Normal\n");
  // Indexes 1 and 3 are the two TEXT elements in the dump order VSPACE, TEXT, VSPACE, TEXT, END.
  EXPECT_EQ(Document_Text(*d, d->elements[1]), words);
  EXPECT_EQ(Document_Text(*d, d->elements[3]), word);

  const std::optional<std::string> text = Text_ExportDocument(nullptr, *d);
  ASSERT_TRUE(text);
  EXPECT_EQ(test::LongLine(*text), "");
}

// Addresses longer than 1 KB are kept whole through the lexer, the resolver and
// the element; one too long for an element to name gives no link at all, never a
// cut one (a cut image address would fetch another picture).
TEST_F(HtmlBuilderTest, LongAddressesAreWholeOrNoLinkAtAll) {
  // The link is 3000 + 2003 bytes, well past 1 KB. The 70000-byte address stands for one too long
  // for an element to name.
  const std::string path(3000, 'p');
  const std::string query = "?q=" + std::string(2000, 'q');
  const std::string too_long(70000, 'x');
  Harness h;
  const Document* d =
      h.Html("<A HREF=\"" + path + query + "\">a</A><IMG SRC='/" + path + "'><A NAME=n HREF='" +
             too_long + "'>b</A><IMG SRC=" + too_long + " ALT=c>");
  ASSERT_TRUE(d);
  std::vector<std::string> links;
  for (const Element& e : d->elements)
    if (e.link_offset >= 0) links.emplace_back(Document_Link(*d, e));
  // Only the first anchor has a link. The image's address is not a link_offset, so the hook log
  // checks it instead. The anchor and image that use too_long must carry none.
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0], "http://example.org/dir/" + path + query);
  bool found = false;
  for (const std::string& call : h.hooks.log)
    found = found || call.find("http://example.org/" + path) != std::string::npos;
  EXPECT_TRUE(found) << "the long image address was not looked up whole";
  const std::string outline = test::Outline(*d);
  // The anchor that lost its link still keeps its text and its NAME.
  EXPECT_NE(outline.find("\"b\" name=\"n\""), std::string::npos) << outline.substr(0, 400);
  EXPECT_NE(outline.find("\"<IMAGE>\""), std::string::npos) << outline.substr(0, 400);
  EXPECT_EQ(outline.find("xxxxxxxx"), std::string::npos);
}

// Three pool sizes cut the input at different points: inside the link, the name, the ALT text or
// the plain words.
TEST_F(HtmlBuilderTest, AFullPoolDropsTextButNoElementPointsPastIt) {
  for (std::size_t limit : {std::size_t{7}, std::size_t{20}, std::size_t{64}}) {
    Harness h;
    test::TestLoad load;
    StreamPtr stream = Html_NewPresentation(h.view, *load.request);
    ASSERT_TRUE(h.view.current);
    // The limit is set after the presentation creates the document and before any byte is fed.
    h.view.current->pool_limit = limit;
    test::FeedAndFinish(std::move(stream),
                        "<A NAME=n HREF=http://x/>some text</A> and <IMG SRC=i ALT=alt> more "
                        "words than fit",
                        {});
    const Document& d = *h.view.current;
    EXPECT_LE(d.pool.size(), limit);
    for (const Element& e : d.elements) {
      // Each element's text, link and name spans are checked against the pool size.
      for (auto [offset, length] :
           {std::pair<std::int32_t, std::int32_t>{e.text_offset, e.text_length},
            std::pair<std::int32_t, std::int32_t>{e.link_offset, e.link_length},
            std::pair<std::int32_t, std::int32_t>{e.name_offset, e.name_length}}) {
        // A negative offset means the element has no such part.
        if (offset < 0) continue;
        // Both values are widened to size_t before they are added, so the sum cannot overflow
        // int32 and the comparison stays unsigned.
        EXPECT_LE(static_cast<std::size_t>(offset) + static_cast<std::size_t>(length),
                  d.pool.size())
            << "limit " << limit << "\n"
            << Document_Dump(d);
      }
    }
  }
}

TEST_F(HtmlBuilderTest, AFullElementArrayDropsElementsAndTheirText) {
  Harness h;
  test::TestLoad load;
  StreamPtr stream = Html_NewPresentation(h.view, *load.request);
  ASSERT_TRUE(h.view.current);
  // With three elements allowed, VSPACE, TEXT "one" and BREAK fill the array, and "two", the
  // second break and END are dropped.
  h.view.current->element_limit = 3;
  std::vector<std::string> said;
  Error_SetReportHook([&said](BrowserWindow*, int, std::string_view first, std::string_view) {
    said.emplace_back(first);
  });
  Prefs().use_japanese_dlgmsg = false;
  test::FeedAndFinish(std::move(stream), "<P>one<BR>two<BR>three", {});
  // The hook is cleared before any ASSERT can return early. Otherwise it would keep capturing
  // `said` after that local is gone.
  Error_SetReportHook(nullptr);
  EXPECT_EQ(test::Outline(*h.view.current),
            "VSPACE Normal space=1 | TEXT Normal \"one\" | BREAK Normal");
  // A page cut at a limit says so, once.
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "The page '" + std::string(test::kPageUrl) +
                         "' is larger than the program shows, so only its beginning is shown.");
}

TEST_F(HtmlBuilderTest, ALargeSourceIsNotKeptButThePageShows) {
  Harness h;
  // The source is "<P>" plus kKeptSourceMax bytes, so it is 3 bytes past the limit. The text alone
  // still fills the pool to at least the limit.
  const std::string big = "<P>" + std::string(kKeptSourceMax, 'x');
  const Document* d = h.Html(big, Cuts::kMixed);
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->source) << "a second copy of a large page was kept";
  EXPECT_GE(d->pool.size(), kKeptSourceMax);
  // The small page is loaded at another address, and its source must be kept exactly as fed.
  const Document* small = h.Html("<P>small", Cuts::kWhole, "http://example.org/small.html");
  ASSERT_TRUE(small && small->source);
  EXPECT_EQ(*small->source, "<P>small");
}

TEST_F(HtmlBuilderTest, TheDetectedJapaneseCodeIsKeptAcrossLinks) {
  // A kanji whose Shift-JIS bytes are both 0xA1 or above reads as EUC until
  // Shift-JIS has been seen; after a link it must still read as Shift-JIS.
  const std::string before = test::Sjis("日本");
  const std::string after = test::Sjis("熙");
  // Both bytes fall in EUC's range, so the bytes alone cannot rule out EUC. Only the Shift-JIS
  // seen earlier can decide.
  ASSERT_GE(static_cast<unsigned char>(after[0]), 0xE0);
  ASSERT_GE(static_cast<unsigned char>(after[1]), 0xA1);
  Harness h;
  const Document* d =
      h.Html("<P>" + before + "<A HREF=a.html>x</A>" + after + "<A HREF=\"" + before + "\">y</A>",
             Cuts::kBytes);
  ASSERT_TRUE(d);
  EXPECT_EQ(Texts(*d), "\"" + test::Hex(before) + "\" \"x\" \"" + test::Hex(after) + "\" \"y\"");
  // The second link's Japanese part goes out in the document's code, escaped.
  const Element& second = d->elements[4];
  ASSERT_EQ(Document_Text(*d, second), "y");
  EXPECT_EQ(Document_Link(*d, second), "http://example.org/dir/%93%FA%96%7B");
}

TEST_F(HtmlBuilderTest, TextAreaLineEndsBecomeOneCrLfEach) {
  Harness h;
  h.Html("<FORM><TEXTAREA>a\r\nb\rc\nd</TEXTAREA></FORM>");
  // CR LF, a lone CR and a lone LF must each become one CR LF. The hook log shows them as escaped
  // \x0D\x0A.
  EXPECT_NE(h.hooks.Calls().find("textarea text \"a\\x0D\\x0Ab\\x0D\\x0Ac\\x0D\\x0Ad\""),
            std::string::npos)
      << h.hooks.Calls();
}

TEST_F(HtmlBuilderTest, LinksToMapsAreNeverShownVisited) {
  Harness h;
  // The map address is recorded as visited. By the outline, only the TEXT runs are marked visited,
  // and the ISMAP and USEMAP images never are.
  h.hooks.visits["http://example.org/dir/map.cgi"] = h.hooks.now;
  const Document* d =
      h.Html("<A HREF=map.cgi>text <IMG SRC=m.gif ISMAP> <IMG SRC=u.gif USEMAP=#u></A>");
  ASSERT_TRUE(d);
  EXPECT_EQ(test::Outline(*d),
            "TEXT Normal \"text \" link=\"http://example.org/dir/map.cgi\" visited | "
            "IMAGE Normal \"(Image)\" link=\"http://example.org/dir/map.cgi\" ismap align=bottom "
            "image | "
            "TEXT Normal \" \" link=\"http://example.org/dir/map.cgi\" visited | "
            "IMAGE Normal \"(Image)\" link=\"http://example.org/dir/map.cgi\" usemap "
            "align=bottom image map | "
            "END Normal");
}

// The fragment: nothing is laid out until its element has arrived with something
// after it; then the window scrolls there once.
TEST_F(HtmlBuilderTest, BlocksAreLaidOutOnlyOnceTheFragmentHasArrived) {
  Harness h;
  test::TestLoad load("http://example.org/page.html#there");
  StreamPtr stream = Html_NewPresentation(h.view, *load.request);
  h.hooks.log.clear();
  stream->PutBlock("<P>before");
  // The block that opens the target anchor has arrived, but the anchor's element is not built yet,
  // so nothing may be laid out.
  stream->PutBlock(" more<A NAME=there>");
  EXPECT_EQ(h.hooks.Calls(), "") << "the target has not arrived";
  stream->PutBlock("target");
  EXPECT_EQ(h.hooks.Calls(), "") << "the target is the last element";
  // The first scroll is made to fail, to see that the next block retries both the layout and the
  // scroll.
  h.hooks.scroll_succeeds = false;
  stream->PutBlock("</A> after");
  EXPECT_EQ(h.hooks.Calls(), "layout 4 elements\nscroll to element 2 (fails)\n");
  // After the failed scroll, no line is recorded as complete, so the next layout starts over from
  // the top.
  EXPECT_EQ(h.view.current->last_complete_line, -1) << "laid out again from the top";
  h.hooks.log.clear();
  h.hooks.scroll_succeeds = true;
  stream->PutBlock(" and");
  EXPECT_EQ(h.hooks.Calls(), "layout 4 elements\nscroll to element 2\n");
  h.hooks.log.clear();
  stream->PutBlock(" on");
  // Once the scroll has succeeded, the next block and the finish each lay out without scrolling;
  // the finish adds one element, raising the count from 4 to 5.
  Stream_Finish(std::move(stream));
  EXPECT_EQ(h.hooks.Calls(), "layout 4 elements\nlayout 5 elements\n")
      << "once there, blocks and the end lay out without scrolling";
}

TEST_F(HtmlBuilderTest, AFragmentThatNeverArrivesLeavesTheLayoutToTheLoader) {
  Harness h;
  // The page finishes without the fragment's element ever arriving. It ends complete, and no hook
  // call is made.
  const Document* d = h.Html("<P>text", Cuts::kWhole, "http://example.org/page.html#missing");
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->complete);
  EXPECT_EQ(h.hooks.Calls(), "");
}

TEST_F(HtmlBuilderTest, ARecordedLoadRecordsTheVisitAndThenItsTitle) {
  Harness h;
  test::TestLoad load("http://example.org/t.html#frag", kLoadRecordHistory);
  StreamPtr stream = Html_NewPresentation(h.view, *load.request);
  // The title contains a line end, which becomes one space. The history and the visit are recorded
  // without the "#frag" part: first with no title, then again once the title is known.
  test::FeedAndFinish(std::move(stream), "<TITLE>The\ntitle</TITLE>body", {});
  EXPECT_EQ(h.CallsBesidesLayout(),
            "style sheet \"JapaneseMSMedium\"\n"
            "scroll to 0,0\n"
            "title -\n"
            "controls shown\n"
            "window history \"http://example.org/t.html\"\n"
            "visit \"http://example.org/t.html\" title - at 1000000000\n"
            "title \"The title\"\n"
            "visit \"http://example.org/t.html\" title \"The title\" at 1000000000\n");
}

TEST_F(HtmlBuilderTest, AnAbortedLoadEndsItsDocumentAndItsMapIncomplete) {
  Harness h;
  test::TestLoad load;
  Document* done_document = nullptr;
  int done_error = 0;
  // The callback records the document and the error it is given, so the test can check how the
  // aborted load ends.
  StreamPtr stream =
      Html_NewPresentation(h.view, *load.request, [&](Document* document, int error) {
        done_document = document;
        done_error = error;
      });
  ASSERT_TRUE(stream);
  stream->PutBlock("<P>part<MAP NAME=m><AREA COORDS=1,2,3,4>");
  // The log is cleared after the block, so only calls made by the abort are compared.
  h.hooks.log.clear();
  Stream_Abort(std::move(stream), kStreamAbortThread);
  ASSERT_EQ(done_document, h.view.current);
  EXPECT_EQ(done_error, kStreamAbortThread);
  EXPECT_FALSE(done_document->complete);
  // The aborted document is left incomplete but still ends in an END element, and its open map is
  // discarded under the page address plus "#m".
  EXPECT_EQ(done_document->elements.back().type, EL_END);
  EXPECT_EQ(h.CallsBesidesLayout(), "map discard \"http://example.org/dir/page.html#m\"\n");
  // Hidden, it can never be shown again: it is freed.
  Document_Detach(*done_document, h.view);
  EXPECT_TRUE(h.view.cache.entries.empty());
}

TEST_F(HtmlBuilderTest, TheStreamIsTheSgmlParserInTheLanguageOfMessages) {
  // The same stream is created with English and with Japanese messages. Its class name and both
  // progress texts must be the SGML parser's texts for that language.
  for (bool japanese : {false, true}) {
    Prefs().use_japanese_dlgmsg = japanese;
    Harness h;
    test::TestLoad load;
    StreamPtr stream = Html_NewPresentation(h.view, *load.request);
    ASSERT_TRUE(stream);
    const SgmlStreamTexts& texts = SGML_StreamTexts(japanese);
    EXPECT_EQ(stream->Class().name, texts.name);
    EXPECT_EQ(stream->Class().progress_text, texts.progress_one);
    EXPECT_EQ(stream->Class().progress_text_sized, texts.progress_two);
    // Each stream is finished before the next round's Harness is built.
    Stream_Finish(std::move(stream));
  }
}

}  // namespace
}  // namespace kv
