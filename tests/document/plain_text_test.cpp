// Plain text documents: preformatted text in the Pre style, line ends, tabs and
// form feeds, Japanese codes, long lines, and the stream's class.
#include "document/plain_text.h"

#include <gtest/gtest.h>

#include "access/stream_classes.h"
#include "build_support.h"
#include "core/preferences.h"
#include "document/document_dump.h"
#include "support/prefs_guard.h"

namespace kv {
namespace {

using test::Cuts;

struct Case {
  const char* name;
  std::string text;
  std::string dump;
};

// Every test in this fixture holds a preferences guard as a member, created before any preference
// change.
class PlainTextTest : public ::testing::Test {
 protected:
  test::PrefsGuard prefs_;
};

TEST_F(PlainTextTest, LinesTabsAndSpacesAsTheyCame) {
  const Case cases[] = {
      {"CR LF, CR and LF each end one line", "a\r\nb\rc\nd",
       "BREAK Normal | TEXT Pre \"a\" | BREAK Pre | TEXT Pre \"b\" | BREAK Pre | TEXT Pre \"c\" | "
       "BREAK Pre | TEXT Pre \"d\" | END Pre"},
      {"an empty line is two breaks", "a\n\nb",
       "BREAK Normal | TEXT Pre \"a\" | BREAK Pre | BREAK Pre | TEXT Pre \"b\" | END Pre"},
      {"a form feed starts a new line", "a\fb",
       "BREAK Normal | TEXT Pre \"a\" | BREAK Pre | TEXT Pre \"b\" | END Pre"},
      {"tabs and spaces stay", "  a\tb  ",
       "BREAK Normal | TEXT Pre \"  a\" | TAB Pre | TEXT Pre \"b  \" | END Pre"},
      {"markup is text", "<B>&amp;</B>", "BREAK Normal | TEXT Pre \"<B>&amp;</B>\" | END Pre"},
      {"EUC becomes Shift-JIS", "\xC6\xFC\xCB\xDC",
       "BREAK Normal | TEXT Pre \"\\x93\\xFA\\x96{\" | END Pre"},
      {"JIS becomes Shift-JIS", "\x1B$B0!\x1B(Bx",
       "BREAK Normal | TEXT Pre \"\\x88\\x9Fx\" | END Pre"},
      {"a byte held at the end is given out", "a\xC6",
       "BREAK Normal | TEXT Pre \"a\\xC6\" | END Pre"},
  };
  for (const Case& c : cases) {
    // Each text is fed whole and then one byte at a time, and both must give the same outline. For
    // example, EUC 0xC6 0xFC 0xCB 0xDC comes out as Shift-JIS 0x93 0xFA 0x96 0x7B, which the dump
    // shows as "{".
    for (Cuts how : {Cuts::kWhole, Cuts::kBytes}) {
      test::Harness h;
      const Document* d = h.PlainText(c.text, how);
      ASSERT_TRUE(d) << c.name;
      EXPECT_EQ(test::Outline(*d), c.dump) << c.name << (how == Cuts::kBytes ? " (bytes)" : "");
      EXPECT_TRUE(d->complete) << c.name;
      // A source is expected to be absent, since plain text is never kept as HTML.
      EXPECT_FALSE(d->source) << c.name << ": plain text keeps no HTML source";
    }
  }
}

TEST_F(PlainTextTest, ALineOf70000BytesIsOneElement) {
  // The line is longer than 65535 bytes, yet it must stay whole in one element.
  const std::string line(70000, 'x');
  test::Harness h;
  const Document* d = h.PlainText(line + "\nend", Cuts::kMixed);
  ASSERT_TRUE(d);
  // Element 0 is the leading BREAK Normal that every dump above begins with, so the line is
  // element 1.
  ASSERT_GE(d->elements.size(), 2u);
  EXPECT_EQ(Document_Text(*d, d->elements[1]), line);
}

TEST_F(PlainTextTest, TheClassIsPlainTextInTheLanguageOfMessages) {
  for (bool japanese : {false, true}) {
    // The class is looked up for the same language flag, so both the English and the Japanese
    // class are checked.
    Prefs().use_japanese_dlgmsg = japanese;
    test::Harness h;
    test::TestLoad load;
    StreamPtr stream = PlainText_Create(h.view, *load.request);
    ASSERT_TRUE(stream);
    EXPECT_EQ(&stream->Class(), &StreamClass_For(StreamKind::kPlainText, japanese));
    // No data is fed to the stream, so it is ended with Stream_Abort before the harness goes away.
    Stream_Abort(std::move(stream), 0);
  }
}

}  // namespace
}  // namespace kv
