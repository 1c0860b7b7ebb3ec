// Format atoms, pattern matching, the built-in converter rows and the choice of a
// converter by Format_BuildStream.
#include <bit>
#include <string>

#include <gtest/gtest.h>

#include "access/converter.h"
#include "access/load_request.h"
#include "access/stream_classes.h"
#include "platform/text_codec.h"
#include "recording_stream.h"
#include "support/prefs_guard.h"

namespace kv {
namespace {

// Format_Atom keeps case, so differently cased names are different atoms. Format_TypeAtom folds a
// received type to lower case first. Atoms start at 1. 0 means no atom: it is what the empty name
// or a name with an embedded NUL gives, and every unknown atom has the name "".
TEST(FormatAtomTest, AtomsAreStableAndCaseSensitiveUnlessMadeFromReceivedTypes) {
  FormatAtom html = Format_Atom("text/html");
  EXPECT_GE(html, 1);
  EXPECT_EQ(Format_Atom("text/html"), html);
  EXPECT_NE(Format_Atom("TEXT/Plain"), Format_Atom("text/plain"));
  EXPECT_EQ(Format_TypeAtom("Text/HTML"), html);
  EXPECT_EQ(Format_Name(html), "text/html");
  FormatAtom fresh = Format_Atom("application/x-foo");
  EXPECT_EQ(Format_Name(fresh), "application/x-foo");
  // This atom has not been made, so it has no name.
  EXPECT_EQ(Format_Name(fresh + 1000), "");
  EXPECT_EQ(Format_Name(0), "");
  EXPECT_EQ(Format_Atom(""), 0);
  EXPECT_EQ(Format_Atom(std::string_view("a\0b", 3)), 0);
}

TEST(FormatAtomTest, MatchesComparesPatternsOnTypeAndSubtype) {
  struct Case {
    const char* pattern;
    const char* format;
    bool matches;
  };
  const Case cases[] = {
      {"*", "anything", true},
      {"*/*", "image/png", true},
      {"*/*", "noslash", false},
      {"text/*", "TEXT/Plain", true},
      {"text/*", "image/plain", false},
      {"*/plain", "text/PLAIN", true},
      {"*/plain", "text/html", false},
      {"text/plain", "text/plain", false},
      {"te*t/plain", "text/plain", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format_Matches(Format_Atom(c.pattern), Format_Atom(c.format)), c.matches)
        << c.pattern << " against " << c.format;
  }
}

// Constructors standing in for the other subsystems: each remembers that it ran.
std::string built;
test::Recording recording;

// Stores the number of the built-in row it stands for, so Build can report which constructor ran.
template <BuiltinConverter kWhich>
StreamPtr Make(BrowserWindow*, LoadRequest*, ConverterParameter*, FormatAtom, FormatAtom,
               StreamPtr) {
  built = std::to_string(static_cast<int>(kWhich));
  return std::make_unique<test::RecordingStream>(StreamClass_For(StreamKind::kPlainText),
                                                 &recording);
}

class BuildStreamTest : public ::testing::Test {
 protected:
  BuildStreamTest() {
    using B = BuiltinConverter;
    Format_SetBuiltinConstructor(B::kGifInline, Make<B::kGifInline>);
    Format_SetBuiltinConstructor(B::kJpegInline, Make<B::kJpegInline>);
    Format_SetBuiltinConstructor(B::kXbmInline, Make<B::kXbmInline>);
    Format_SetBuiltinConstructor(B::kPresent, Make<B::kPresent>);
    Format_SetBuiltinConstructor(B::kHotlist, Make<B::kHotlist>);
    Format_SetBuiltinConstructor(B::kGlobalHistory, Make<B::kGlobalHistory>);
    Format_SetBuiltinConstructor(B::kMap, Make<B::kMap>);
    Format_SetBuiltinConstructor(B::kSave, Make<B::kSave>);
    built.clear();
  }
  ~BuildStreamTest() override {
    for (int k = 0; k <= static_cast<int>(BuiltinConverter::kSave); ++k) {
      Format_SetBuiltinConstructor(static_cast<BuiltinConverter>(k), nullptr);
    }
  }

  // What Format_BuildStream made: the name of the constructor, "sink", or "none".
  std::string Build(FormatAtom input, std::string_view wanted) {
    auto request = LoadRequest_New();
    request->wanted_output = Format_Atom(wanted);
    // The sink is what Format_BuildStream hands back when the input already meets the wanted
    // output. Build spots that case by comparing addresses.
    request->sink = std::make_unique<test::RecordingStream>(
        StreamClass_For(StreamKind::kFileWriter), &recording);
    Stream* sink = request->sink.get();
    // Reset before the call, so a build that runs no constructor reports "none".
    built = "none";
    StreamPtr stream = Format_BuildStream(nullptr, input, request.get());
    if (stream && stream.get() == sink) return "sink";
    return stream ? built : "none";
  }
};

std::string Name(BuiltinConverter which) {
  return std::to_string(static_cast<int>(which));
}

TEST_F(BuildStreamTest, BuiltInRowsTable) {
  using B = BuiltinConverter;
  struct Case {
    const char* input;
    std::string_view wanted;
    std::string expected;
  };
  // Inline images exist for GIF, JPEG and XBM, but not PNG. The present and save rows take any
  // input. The hotlist, history and map rows take only text/html. kFormatAny, or an output equal
  // to the input, returns the sink itself.
  const Case cases[] = {
      {"image/gif", kFormatInlineImage, Name(B::kGifInline)},
      {"image/jpeg", kFormatInlineImage, Name(B::kJpegInline)},
      {"image/x-xbitmap", kFormatInlineImage, Name(B::kXbmInline)},
      {"image/png", kFormatInlineImage, "none"},
      {"text/html", kFormatPresent, Name(B::kPresent)},
      {"image/gif", kFormatPresent, Name(B::kPresent)},
      {"application/zip", kFormatPresent, Name(B::kPresent)},
      {"text/html", kFormatHotlist, Name(B::kHotlist)},
      {"text/html", kFormatGlobalHistory, Name(B::kGlobalHistory)},
      {"text/html", kFormatMap, Name(B::kMap)},
      {"text/plain", kFormatMap, "none"},
      {"application/zip", kFormatUnknown, Name(B::kSave)},
      {"text/html", kFormatUnknown, Name(B::kSave)},
      {"text/html", kFormatAny, "sink"},
      {"text/html", "text/html", "sink"},
      {"Text/HTML", kFormatHotlist, "none"},  // an atom made without folding
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Build(Format_Atom(c.input), c.wanted), c.expected) << c.input << " for " << c.wanted;
  }
  // Received types are folded, so they find the rows of their lower-case names.
  EXPECT_EQ(Build(Format_TypeAtom("Text/HTML"), kFormatHotlist), Name(B::kHotlist));
  EXPECT_EQ(Build(Format_TypeAtom("IMAGE/GIF"), kFormatInlineImage), Name(B::kGifInline));
}

TEST_F(BuildStreamTest, RowsWithoutARegisteredConstructorBuildNothing) {
  // The row still matches, but with no constructor behind it nothing is built.
  Format_SetBuiltinConstructor(BuiltinConverter::kMap, nullptr);
  EXPECT_EQ(Build(Format_Atom("text/html"), kFormatMap), "none");
}

// Custom converters: which one wins among several that qualify.
std::string winner;
template <int kId>
StreamPtr Mark(BrowserWindow*, LoadRequest*, ConverterParameter*, FormatAtom, FormatAtom,
               StreamPtr) {
  winner = std::to_string(kId);
  return std::make_unique<test::RecordingStream>(StreamClass_For(StreamKind::kPlainText),
                                                 &recording);
}
// Gives no stream, to show that the chosen row is not passed over for the next one when it fails.
StreamPtr Fail(BrowserWindow*, LoadRequest*, ConverterParameter*, FormatAtom, FormatAtom,
               StreamPtr) {
  winner = "failed";
  return nullptr;
}

TEST(ConverterChoiceTest, FirstOfTheHighestQualityWinsAndOnlyAStrictlyHigherOneReplacesIt) {
  struct Row {
    const char* input;
    float quality;
    ConverterFn constructor;
  };
  struct Case {
    const char* name;
    std::vector<Row> registered;  // in order of registration
    std::string expected;
  };
  const Case cases[] = {
      {"exact row met first wins a tie",
       {{"*/*", 0.5f, Mark<1>}, {"text/*", 0.5f, Mark<2>}, {"text/html", 0.5f, Mark<3>}},
       "3"},
      {"wildcard met first wins a tie",
       {{"text/html", 0.5f, Mark<1>}, {"*/*", 0.5f, Mark<2>}},
       "2"},
      {"strictly higher quality met later replaces",
       {{"text/html", 0.7f, Mark<1>}, {"*/*", 0.3f, Mark<2>}},
       "1"},
      {"negative quality still qualifies", {{"text/*", -5.0f, Mark<1>}}, "1"},
      {"a failing constructor gives no stream",
       {{"text/html", 1.0f, Fail}, {"*/*", 0.3f, Mark<2>}},
       "failed"},
      {"nothing qualifies", {{"image/*", 1.0f, Mark<1>}}, ""},
  };
  for (const Case& c : cases) {
    // A fresh request per case keeps each case's converter list separate. Format_AddConverter
    // returns 0 when it adds a row.
    LoadRequest request;
    request.wanted_output = Format_Atom("out/put");
    for (const Row& row : c.registered) {
      ASSERT_EQ(Format_AddConverter(request.converters, row.input, "out/put", row.constructor,
                                    row.quality),
                0);
    }
    winner.clear();
    StreamPtr stream = Format_BuildStream(nullptr, Format_Atom("text/html"), &request);
    EXPECT_EQ(winner, c.expected) << c.name;
    // A stream comes back only when a constructor ran and did not fail.
    EXPECT_EQ(stream != nullptr, c.expected != "" && c.expected != "failed") << c.name;
  }
}

TEST(ConverterListTest, DefaultRowsAreSearchedNewestFirstWithTheirQualities) {
  ConverterList list;
  Format_AddDefaultConverters(list);
  ASSERT_EQ(list.items.size(), 14u);
  const Converter& first = *list.items.front();
  EXPECT_EQ(Format_Name(first.input), "*/*");
  EXPECT_EQ(Format_Name(first.output), "www/unknown");
  // Bit patterns are compared, so the stored float must be exactly that value, not just close to
  // it.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(first.quality), 0x3E99999Au);
  const Converter& xbm = *list.items[11];
  EXPECT_EQ(Format_Name(xbm.input), "image/x-xbitmap");
  EXPECT_EQ(std::bit_cast<std::uint32_t>(xbm.quality), 0x3F4CCCCDu);
  const Converter& last = *list.items.back();
  EXPECT_EQ(Format_Name(last.input), "image/gif");
  EXPECT_EQ(Format_Name(last.output), "www/inline_image");
  EXPECT_EQ(last.quality, 1.0f);
  // An empty input name makes atom 0, and the row is refused with -1.
  EXPECT_EQ(Format_AddConverter(list, "", "x/y", nullptr, 1.0f), -1);
  Format_FreeConverters(list);
  EXPECT_TRUE(list.items.empty());
}

TEST(StreamClassTest, TheLanguageOfDialogsChoosesTheVariant) {
  test::PrefsGuard guard;
  Prefs().use_japanese_dlgmsg = false;
  // The variant is chosen when StreamClass_For is called, by the dialog flag at that moment. The
  // guard restores the flag after the test.
  const StreamClass& english = StreamClass_For(StreamKind::kPlainText);
  EXPECT_EQ(english.name, "PlainText");
  EXPECT_EQ(english.progress_text_sized, "Receiving text file (%s): %s");
  Prefs().use_japanese_dlgmsg = true;
  const StreamClass& japanese = StreamClass_For(StreamKind::kPlainText);
  EXPECT_EQ(japanese.name, platform::Sjis("テキスト"));
  EXPECT_EQ(japanese.progress_text, platform::Sjis("テキストファイルを受信中: %s"));
  // Asking again with the same flag gives the same object, not a new one.
  EXPECT_EQ(&StreamClass_For(StreamKind::kPlainText), &japanese);
  // This class has the same name with the Japanese flag on.
  EXPECT_EQ(StreamClass_For(StreamKind::kSgmlParser).name, "SGMLParser");
}

}  // namespace
}  // namespace kv
