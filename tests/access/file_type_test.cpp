// The file type table: suffixes and their limit, typing file names, the sections
// of the preferences file, and the presentation dispatcher.
#include "access/file_type.h"

#include <gtest/gtest.h>

#include "access/browser_window.h"
#include "access/load_request.h"
#include "access/present.h"
#include "access/stream_classes.h"
#include "core/preferences_file.h"
#include "core/profile_file.h"
#include "platform/text_codec.h"
#include "recording_stream.h"
#include "support/prefs_guard.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

// Fixture for each file-type test. It starts from the built-in table with English dialog text, and
// it points the preferences file at a fresh file in a temporary directory. The destructor frees
// the table before it restores the earlier preferences path, so no test's types or file reach the
// next test.
class FileTypeTest : public ::testing::Test {
 protected:
  FileTypeTest() {
    // This must be set before FileType_InitDefaults, because the built-in descriptions are chosen
    // in the dialog language at that moment, as the Japanese test below shows.
    Prefs().use_japanese_dlgmsg = false;
    FileType_InitDefaults();
    saved_path = Preferences_FilePath();
    Preferences_SetFilePath(path);
  }
  ~FileTypeTest() override {
    FileType_FreeAll();
    Preferences_SetFilePath(saved_path);
  }

  std::string Get(std::string_view section, std::string_view key) {
    return Profile_GetString(path, section, key, "<none>", 1024);
  }

  // Members are built before the constructor body runs, so this guard is already in place when the
  // body changes use_japanese_dlgmsg. It is destroyed only after the destructor body has run.
  test::PrefsGuard prefs;
  test::TempDir dir;
  // Depends on dir, so dir must stay declared above path: members are initialised in declaration
  // order.
  std::string path = dir.path() + "/kestravo.ini";
  std::string saved_path;
};

// Lookup drops every dot and ignores case, so "h.t.m.l" and ".HTML" both reduce to "html", and
// "HtM" finds the ".htm" suffix of the same record.
TEST_F(FileTypeTest, SuffixesAreFoundWithoutDotsOrCase) {
  for (const char* suffix : {".HTML", "html", "h.t.m.l", "HtM"}) {
    FileType* found = FileType_BySuffix(suffix);
    ASSERT_NE(found, nullptr) << suffix;
    EXPECT_EQ(Format_Name(found->type), "text/html") << suffix;
  }
  // "ht" is a prefix of both "htm" and "html" and still finds nothing. The empty string and a lone
  // dot reduce to nothing, so they also find nothing.
  EXPECT_EQ(FileType_BySuffix("ht"), nullptr);  // whole suffixes only
  EXPECT_EQ(FileType_BySuffix(""), nullptr);
  EXPECT_EQ(FileType_BySuffix("."), nullptr);
}

TEST_F(FileTypeTest, FileNamesAreTypedBySuffix) {
  struct Case {
    const char* name;
    const char* type;
    const char* encoding;
  };
  const Case cases[] = {
      {"README", "text/plain", "8bit"},
      {"/pub/dir.d/README", "text/plain", "8bit"},
      {"archive.ZIP", "application/octet-stream", ""},
      {"a.HTM", "text/html", "8bit"},
      {"notes.ini", "text/plain", "7bit"},
      {"x.tar.gz", "application/octet-stream", ""},
      {"ends.", "application/octet-stream", ""},
      {"song.aiff", "audio/x-aiff", "binary"},
  };
  // encoding and parameter start at -1, so the checks prove that FileType_ForFileName writes both.
  // A name with no suffix gives text/plain, even when the only dot is in a directory. A suffix in
  // no record gives application/octet-stream with an empty encoding name. Only the last suffix
  // counts, so "x.tar.gz" gives the same result.
  for (const Case& c : cases) {
    FormatAtom encoding = -1;
    int parameter = -1;
    FormatAtom type = FileType_ForFileName(c.name, &encoding, &parameter);
    EXPECT_EQ(Format_Name(type), c.type) << c.name;
    EXPECT_EQ(Format_Name(encoding), c.encoding) << c.name;
    EXPECT_EQ(parameter, 0) << c.name;
  }
  // A type in no record still gets an encoding, "binary". ShortSuffixOf gives nothing for such a
  // type, and for a known type it gives one of that type's suffixes, without the dot.
  EXPECT_EQ(FileType_EncodingOf(Format_Atom("application/x-unknown")), Format_Atom("binary"));
  EXPECT_EQ(FileType_ShortSuffixOf(Format_Atom("image/jpeg")), "jpg");
  EXPECT_EQ(FileType_ShortSuffixOf(Format_Atom("audio/x-aiff")), "aiff");
  EXPECT_EQ(FileType_ShortSuffixOf(Format_Atom("application/x-unknown")), std::nullopt);
}

TEST_F(FileTypeTest, SuffixesAddUpToTheirLimitAndAnEditReplacesThem) {
  FileType* html = FileType_ByName("text/html");
  // Define adds to the existing list rather than replacing it. ".htm" is already present and is
  // not repeated, and the commas become spaces, so ".htm .html" plus ".htm,.shtml" gives ".htm
  // .html .shtml ". Each suffix keeps a trailing space.
  FileType_Define("text/html", {.suffixes = ".htm,.shtml"});
  EXPECT_EQ(html->suffixes, ".htm .html .shtml ");
  EXPECT_EQ(html->suffix_count, 3);
  EXPECT_EQ(FileType_Suffix(*html, 2), "shtml");
  // FileType_Suffix counts from zero, so with three suffixes index 2 is the last and index 3 gives
  // nothing.
  EXPECT_EQ(FileType_Suffix(*html, 3), std::nullopt);

  // The string ".s0.s1…s99" has no commas or spaces, so the dots alone split it into 100 suffixes.
  // They cannot all fit under kFileTypeSuffixesMax.
  std::string many;
  for (int i = 0; i < 100; ++i)
    many += ".s" + std::to_string(i);
  FileType_AddSuffixes(*html, many);
  EXPECT_LE(html->suffixes.size(), kFileTypeSuffixesMax);
  // The count still matches the stored text: one space per suffix. "s99" comes last and is
  // missing, so adding stops at the limit.
  EXPECT_EQ(html->suffix_count,
            static_cast<int>(std::count(html->suffixes.begin(), html->suffixes.end(), ' ')));
  EXPECT_EQ(FileType_BySuffix("s99"), nullptr);

  // kReplace drops the old list entirely. New suffixes are lower-cased and kept in the order
  // given.
  FileType_Define("text/html", {.suffixes = ".XHT .htm", .suffix_edit = SuffixEdit::kReplace});
  EXPECT_EQ(html->suffixes, ".xht .htm ");
  EXPECT_EQ(html->suffix_count, 2);
  EXPECT_EQ(FileType_BySuffix("html"), nullptr);
}

TEST_F(FileTypeTest, DescriptionsAreCutAndDefaultToTheName) {
  // With no description given, the type's own name becomes the description.
  FileType* t = FileType_Define("video/mpeg", {});
  EXPECT_EQ(t->description, "video/mpeg");
  std::string japanese;
  for (int i = 0; i < 40; ++i)
    japanese += platform::Sjis("動");
  // Each Shift JIS kanji takes two bytes, so the text is "x" plus 80 bytes. At a 64-byte cut the
  // last kanji would be split, so the cut falls at 63: 1 + 31 × 2.
  FileType_Define("video/mpeg", {.description = "x" + japanese});
  EXPECT_EQ(t->description.size(), 63u);  // 64 would split a character
  // An empty description leaves the existing one in place.
  FileType_Define("video/mpeg", {.description = ""});
  EXPECT_EQ(t->description.size(), 63u);
}

// Only the TYPEn keys from TYPE0 with no gap are read, so TYPE3 and TYPE7 are ignored after the
// missing TYPE2. Loading also lower-cases suffixes, drops an 'l' that directly follows '%' in a
// viewer command, and gives "binary" for an empty encoding. A new type goes after the built-in
// records. The built-in text/html keeps its suffixes and gains ".shtml".
TEST_F(FileTypeTest, ThePreferencesFileExtendsTheTableAndIsWrittenBackInOrder) {
  test::WriteFile(path,
                  "[Viewers]\n"
                  "TYPE0=video/mpeg\n"
                  "TYPE1=text/html\n"
                  "TYPE3=image/x-after-a-gap\n"
                  "TYPE7=stale/type\n"
                  "video/mpeg=mpeg_play %ls -geometry %l\n"
                  "[Suffixes]\n"
                  "video/mpeg=.mpg,.MPEG\n"
                  "text/html=.shtml\n"
                  "[Encodings]\n"
                  "video/mpeg=\n"
                  "[MIME Descriptions]\n"
                  "video/mpeg=Movies\n"
                  "[SDI_Viewers]\n"
                  "video/mpeg=MOVIEAPP\n");
  // Reads the file set by the fixture and rewrites it at once, as the checks after the blank line
  // show.
  FileType_Load();
  std::vector<FileType*> all = FileType_All();
  ASSERT_EQ(all.size(), 8u);
  EXPECT_EQ(Format_Name(all[1]->type), "text/plain");
  EXPECT_EQ(Format_Name(all[6]->type), "image/x-xbitmap");
  FileType* mpeg = all[7];
  EXPECT_EQ(Format_Name(mpeg->type), "video/mpeg");
  EXPECT_EQ(mpeg->viewer, "mpeg_play %s -geometry %");
  EXPECT_EQ(mpeg->suffixes, ".mpg .mpeg ");
  EXPECT_EQ(Format_Name(mpeg->encoding), "binary");
  EXPECT_EQ(mpeg->description, "Movies");
  EXPECT_EQ(mpeg->sdi_viewer, "MOVIEAPP");
  EXPECT_EQ(FileType_ByName("text/html")->suffixes, ".htm .html .shtml ");
  EXPECT_EQ(FileType_ByName("image/x-after-a-gap"), nullptr);

  // Written back at once: TYPE0 to TYPE7 in table order, no TYPE8.
  EXPECT_EQ(Get("Viewers", "TYPE0"), "text/html");
  EXPECT_EQ(Get("Viewers", "TYPE7"), "video/mpeg");
  EXPECT_EQ(Get("Viewers", "TYPE8"), "<none>");
  EXPECT_EQ(Get("Viewers", "video/mpeg"), "mpeg_play %s -geometry %");
  // A viewer key is written only for a type that has a viewer command.
  EXPECT_EQ(Get("Viewers", "text/html"), "<none>");
  // The written suffix list has no trailing space, although the stored list has one.
  EXPECT_EQ(Get("Suffixes", "text/html"), ".htm .html .shtml");
  EXPECT_EQ(Get("Encodings", "video/mpeg"), "binary");
  EXPECT_EQ(Get("MIME Descriptions", "video/mpeg"), "Movies");
  EXPECT_EQ(Get("MIME Descriptions", "text/html"), "HTML Documents");
  EXPECT_EQ(Get("SDI_Viewers", "video/mpeg"), "MOVIEAPP");
}

// Saving writes viewer commands unchanged, since the '%'-'l' rule applies only on load. A record
// marked dde_only gets no TYPEn entry and no suffix key: x-dde was defined between x-tool and
// x-plain, yet TYPE7 and TYPE8 skip it.
TEST_F(FileTypeTest, SavingKeepsCommandsVerbatimAndLeavesOutWhatIsNotTheUsers) {
  FileType_Define("application/x-tool", {.viewer = "tool %n%d%x \"%s\""});
  FileType* registered = FileType_Define("application/x-dde", {});
  registered->dde_only = true;
  FileType* plain = FileType_Define("application/x-plain", {.description = "Plain"});
  // Puts an old description in the file before saving. The save must then remove it, because the
  // record's description is just its name.
  test::WriteFile(path, "[MIME Descriptions]\napplication/x-plain=Old\n");
  FileType_Define("application/x-plain", {.description = "application/x-plain"});
  EXPECT_EQ(plain->description, "application/x-plain");
  ASSERT_EQ(FileType_Save(), 0);
  EXPECT_EQ(Get("Viewers", "application/x-tool"), "tool %n%d%x \"%s\"");
  EXPECT_EQ(Get("Viewers", "TYPE7"), "application/x-tool");
  EXPECT_EQ(Get("Viewers", "TYPE8"), "application/x-plain");
  EXPECT_EQ(Get("Viewers", "TYPE9"), "<none>");
  EXPECT_EQ(Get("Suffixes", "application/x-dde"), "<none>");
  // A description that is only the name again replaces the old one.
  EXPECT_EQ(Get("MIME Descriptions", "application/x-plain"), "<none>");
  // The same reset as the fixture, so the reload proves the round trip from the file alone.
  FileType_FreeAll();
  FileType_InitDefaults();
  FileType_Load();
  EXPECT_EQ(FileType_ByName("application/x-tool")->viewer, "tool %n%d%x \"%s\"");
  EXPECT_EQ(FileType_ByName("application/x-plain")->description, "application/x-plain");
}

TEST_F(FileTypeTest, BuiltInDescriptionsFollowTheLanguageOfDialogs) {
  Prefs().use_japanese_dlgmsg = true;
  // Called again because the built-in descriptions follow the flag only when the defaults are
  // built. The fixture's guard restores the flag afterwards.
  FileType_InitDefaults();
  EXPECT_EQ(FileType_ByName("text/plain")->description, platform::Sjis("テキストファイル"));
}

// The presentation dispatcher, through the stream stack of a "www/present" load.
std::string built;

template <char kTag>
StreamPtr Tagged(BrowserWindow*, LoadRequest*, ConverterParameter*, FormatAtom, FormatAtom,
                 StreamPtr) {
  built += kTag;
  static test::Recording ignored;
  return std::make_unique<test::RecordingStream>(StreamClass_For(StreamKind::kFileWriter),
                                                 &ignored);
}

class PresentTest : public FileTypeTest {
 protected:
  PresentTest() {
    built.clear();
    Format_SetBuiltinConstructor(BuiltinConverter::kPresent, Present_Create);
    Present_SetBuiltin(BuiltinPresenter::kHtml, Tagged<'h'>);
    Present_SetFileWriter(FileWriterKind::kForDdeViewer, Tagged<'d'>);
    Present_SetFileWriter(FileWriterKind::kLaunchDdeViewer, Tagged<'l'>);
    Present_SetFileWriter(FileWriterKind::kForCommand, Tagged<'c'>);
    Present_SetFileWriter(FileWriterKind::kForSave, Tagged<'s'>);
    window = Window_Create();
  }
  ~PresentTest() override {
    Window_DestroyAll();
    Format_SetBuiltinConstructor(BuiltinConverter::kPresent, nullptr);
    Present_SetBuiltin(BuiltinPresenter::kHtml, nullptr);
    for (auto k : {FileWriterKind::kForDdeViewer, FileWriterKind::kLaunchDdeViewer,
                   FileWriterKind::kForCommand, FileWriterKind::kForSave}) {
      Present_SetFileWriter(k, nullptr);
    }
    Present_SetChecks({});
  }

  // Which constructor presents the type ('-' for none).
  char Present(const char* type) {
    built.clear();
    auto request = LoadRequest_New();
    StreamPtr stream = Format_BuildStream(window, Format_Atom(type), request.get());
    // Aborting closes whatever was built. Only the first tag matters, because that constructor
    // received the load.
    if (stream) Stream_Abort(std::move(stream), 0);
    return built.empty() ? '-' : built[0];
  }

  BrowserWindow* window = nullptr;
};

TEST_F(PresentTest, EachTypeIsPresentedByWhatItsRecordSays) {
  EXPECT_EQ(Present("text/html"), 'h');
  EXPECT_EQ(FileType_ByName("text/html")->mode, PresentMode::kInternal);
  // Presenting records the format on the window.
  EXPECT_EQ(window->last_presented_format, Format_Atom("text/html"));
  // A built-in presenter that no subsystem registered yet builds nothing.
  EXPECT_EQ(Present("text/plain"), '-');
  EXPECT_EQ(Present("application/zip"), 's');

  FileType_Define("application/x-known", {});
  EXPECT_EQ(Present("application/x-known"), 's');
  // A record defined with no viewer is marked kUnknown and goes to the save writer, the same as a
  // type with no record.
  EXPECT_EQ(FileType_ByName("application/x-known")->mode, PresentMode::kUnknown);

  FileType_Define("video/mpeg", {.viewer = "mpeg_play %s"});
  EXPECT_EQ(Present("video/mpeg"), 'c');
  // A viewer command switches the record to kViewer, which writes the data to a file for that
  // command.
  EXPECT_EQ(FileType_ByName("video/mpeg")->mode, PresentMode::kViewer);

  // A single-document viewer needs a command, and one of the two must answer.
  FileType_Define("video/mpeg", {.sdi_viewer = "MOVIEAPP"});
  // With no checks set, nothing answers, so nothing is built even though a viewer command exists.
  EXPECT_EQ(Present("video/mpeg"), '-');
  // The second check takes the record, and its answer leads to the launching writer. The record
  // then keeps the single-document viewer's name as its dde_service.
  Present_SetChecks({nullptr, [](const FileType&) { return true; }});
  EXPECT_EQ(Present("video/mpeg"), 'l');
  EXPECT_EQ(FileType_ByName("video/mpeg")->dde_service, "MOVIEAPP");
  // An empty viewer clears the command, unlike an empty description. Without a command nothing is
  // built, even though the check answers.
  FileType_Define("video/mpeg", {.viewer = ""});
  EXPECT_EQ(Present("video/mpeg"), '-');

  // A registered automation viewer comes first.
  Present_SetChecks({[](FormatAtom t) { return t == Format_Atom("text/html"); }, nullptr});
  EXPECT_EQ(Present("text/html"), 'd');
  EXPECT_EQ(FileType_ByName("text/html")->mode, PresentMode::kDdeViewer);
}

}  // namespace
}  // namespace kv
