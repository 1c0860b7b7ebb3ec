// Profile files: reading as the settings files have always been read, and writing
// that changes only the lines it must.
#include "core/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/text_codec.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

// One sample covers the reading rules: CRLF endings, padded names and values, double and single
// quotes, an unmatched quote, an empty value, a line without '=', a section named with spaces and
// in other case, numbers with trailing text or overflow, a second [Main] whose repeated key is
// shadowed, and a last line with no ending.
const char kSample[] =
    "; a comment that must survive\r\n"
    "[Main]\r\n"
    "  Display Inline Images =  yes  \r\n"
    "Home Page=\"  spaced  \"\r\n"
    "Quoted='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "NoEquals line\r\n"
    "\r\n"
    "; heads the next section\r\n"
    "[ services ]\r\n"
    "Proxy_Cache=no\r\n"
    "Number=42abc\r\n"
    "Negative=-17\r\n"
    "Huge=99999999999\r\n"
    "Word=abc\r\n"
    "[Main]\r\n"
    "Later=second section of the same name\r\n"
    "Display Inline Images=shadowed\r\n"
    "[Foreign]\r\n"
    "Unknown Key = kept as it is ";

// Lookup takes the first matching key in file order, so "shadowed" in the second [Main] is never
// returned, yet a key found only in that second section still is.
TEST(ProfileDocumentTest, ReadsValuesAsTheSettingsFileFormatDoes) {
  ProfileDocument doc = ProfileDocument::Parse(kSample);
  struct Case {
    const char* section;
    const char* key;
    const char* want;
  } cases[] = {
      {"Main", "Display Inline Images", "yes"},  // names trimmed, value trimmed
      {"MAIN", "display inline IMAGES", "yes"},  // case does not matter
      {"Main", "Home Page", "  spaced  "},       // quotes keep the spaces inside
      {"Main", "Quoted", "x"},                   // single quotes too
      {"Main", "Half", "\"open"},                // an unmatched quote stays
      {"Main", "Empty", ""},                     //
      {"Main", "Later", "second section of the same name"},
      {"Services", "Proxy_Cache", "no"},            // "[ services ]" is [Services]
      {"Foreign", "Unknown Key", "kept as it is"},  // last line without an ending
      {"Main", "Missing", "fallback"},              //
      {"Nowhere", "Proxy_Cache", "fallback"},       //
      {"Main", "NoEquals line", "fallback"},        // not a key
  };
  for (const Case& c : cases) {
    // 256 bytes is more than any value here, so no case is cut.
    EXPECT_EQ(doc.GetString(c.section, c.key, "fallback", 256), c.want)
        << "[" << c.section << "] " << c.key;
  }
}

// GetInt reads the leading digits with an optional minus: "42abc" gives 42, a value too large for
// int gives INT_MAX, a value with no digits gives 0, and a missing key gives the default.
TEST(ProfileDocumentTest, ReadsIntegersFromTheLeadingDigits) {
  ProfileDocument doc = ProfileDocument::Parse(kSample);
  struct Case {
    const char* key;
    int want;
  } cases[] = {
      {"Number", 42}, {"Negative", -17}, {"Huge", INT_MAX}, {"Word", 0}, {"Missing", 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(doc.GetInt("Services", c.key, 7), c.want) << c.key;
  }
  // An empty value counts as missing for GetInt, unlike "abc", which gives 0.
  EXPECT_EQ(doc.GetInt("Main", "Empty", 7), 7) << "an empty value gives the default";
}

// The size counts a terminator, so at most size-1 bytes come back, and a two-byte character that
// does not fit whole is dropped: size 4 allows 3 bytes, which would be "ab" plus half a kanji, so
// only "ab"; size 6 allows 5, which would split the second kanji, so the result stays at 4 bytes.
TEST(ProfileDocumentTest, CutsValuesToTheBufferWithoutSplittingACharacter) {
  std::string japanese = platform::Sjis("日本語");  // six bytes
  ProfileDocument doc = ProfileDocument::Parse("[S]\nk=ab" + japanese + "\n");
  EXPECT_EQ(doc.GetString("S", "k", "", 4), "ab");  // 3 bytes fit, half a kanji does not
  EXPECT_EQ(doc.GetString("S", "k", "", 5), "ab" + japanese.substr(0, 2));
  EXPECT_EQ(doc.GetString("S", "k", "", 6), "ab" + japanese.substr(0, 2));
  // Size 0 leaves no room even for the terminator and gives an empty string.
  EXPECT_EQ(doc.GetString("S", "k", "", 0), "");
}

TEST(ProfileDocumentTest, MatchesJapaneseNamesByteForByte) {
  // The second byte of ソ is 0x5C and of ア is 0x41 ('A'): neither may be read as a
  // delimiter or folded as a letter.
  std::string so = platform::Sjis("ソ");
  std::string a = platform::Sjis("ア");
  ProfileDocument doc = ProfileDocument::Parse("[" + so + "]\n" + a + "=1\n");
  EXPECT_EQ(doc.GetString(so, a, "", 64), "1");
  // Only the trail byte changes case; if case folding touched bytes inside a double-byte
  // character, this name would match.
  std::string a_folded = a;
  a_folded[1] = 'a';
  EXPECT_EQ(doc.GetString(so, a_folded, "none", 64), "none");
}

// GetSection matches the section name in any case, trims each line, drops comments and blank
// lines, keeps lines without '=' and stops at the next section header.
TEST(ProfileDocumentTest, ListsASectionWithoutCommentsOrBlankLines) {
  ProfileDocument doc = ProfileDocument::Parse(
      "[DiskCaches]\n; mine\nCD= $(CDROM1)index.txt \n\nplain line\n[Next]\nx=1\n");
  EXPECT_EQ(doc.GetSection("diskcaches"),
            (std::vector<std::string>{"CD= $(CDROM1)index.txt", "plain line"}));
  EXPECT_TRUE(doc.GetSection("Absent").empty());
}

// Writes go to the first matching section and keep the key's own spelling and spacing up to the
// value. New keys follow the section's last key. Values that start or end with a space, or look
// quoted, get double quotes. A new section is appended after a blank line, and every added line
// takes the file's CRLF ending.
TEST(ProfileDocumentTest, WritingChangesOnlyTheLinesItMust) {
  ProfileDocument doc = ProfileDocument::Parse(kSample);
  ASSERT_TRUE(doc.Write("main", "display inline images", "no"));  // existing key
  ASSERT_TRUE(doc.Write("Services", "Proxy_Cache", "no"));        // unchanged value
  ASSERT_TRUE(doc.Write("Services", "Use_Async_DNS", "yes"));     // new key
  ASSERT_TRUE(doc.Write("PageSetup", "header_left", "&w"));       // new section
  ASSERT_TRUE(doc.Write("Main", "Padded", " both ends "));        // needs quotes
  ASSERT_TRUE(doc.Write("Main", "LooksQuoted", "'q'"));           // needs quotes
  // Delete removes the Empty line entirely rather than blanking its value.
  doc.Delete("Main", "Empty");
  std::string want =
      "; a comment that must survive\r\n"
      "[Main]\r\n"
      "  Display Inline Images =  no\r\n"
      "Home Page=\"  spaced  \"\r\n"
      "Quoted='x'\r\n"
      "Half=\"open\r\n"
      "NoEquals line\r\n"
      "Padded=\" both ends \"\r\n"
      "LooksQuoted=\"'q'\"\r\n"
      "\r\n"
      "; heads the next section\r\n"
      "[ services ]\r\n"
      "Proxy_Cache=no\r\n"
      "Number=42abc\r\n"
      "Negative=-17\r\n"
      "Huge=99999999999\r\n"
      "Word=abc\r\n"
      "Use_Async_DNS=yes\r\n"
      "[Main]\r\n"
      "Later=second section of the same name\r\n"
      "Display Inline Images=shadowed\r\n"
      "[Foreign]\r\n"
      "Unknown Key = kept as it is \r\n"
      "\r\n"
      "[PageSetup]\r\n"
      "header_left=&w\r\n";
  // The unterminated last line gains an ending only because a section now follows it.
  EXPECT_EQ(doc.Serialize(), want);
  // Reading strips the quotes Write added, so both values come back as given.
  EXPECT_EQ(doc.GetString("Main", "Padded", "", 256), " both ends ");
  EXPECT_EQ(doc.GetString("Main", "LooksQuoted", "", 256), "'q'");
}

// Parse and Serialize lose nothing when nothing is written: trailing blank lines, mixed endings,
// text outside any section and empty input all come back byte for byte.
TEST(ProfileDocumentTest, AnUnchangedFileSerialisesToItsOwnBytes) {
  for (std::string bytes : {std::string(kSample), std::string("[A]\nx=1\n\n\n"),
                            std::string("no section\r\nmixed\nendings\r\n"), std::string()}) {
    EXPECT_EQ(ProfileDocument::Parse(bytes).Serialize(), bytes);
  }
}

// Both [Main] sections hold the key; removing only the first would let the value "shadowed"
// surface.
TEST(ProfileDocumentTest, DeletingRemovesEveryCopyOfTheKey) {
  ProfileDocument doc = ProfileDocument::Parse(kSample);
  doc.Delete("Main", "Display Inline Images");
  EXPECT_FALSE(doc.HasKey("Main", "Display Inline Images"));
  EXPECT_EQ(doc.GetString("Main", "Display Inline Images", "gone", 64), "gone");
}

// Each value would add a line, split one, or make a key or section that could not be read back;
// Write returns false for each, and the document stays as parsed.
TEST(ProfileDocumentTest, RefusesTextThatWouldChangeTheFilesStructure) {
  ProfileDocument doc = ProfileDocument::Parse("[Main]\nHome Page=a\n");
  struct Case {
    const char* name;
    std::string section, key, value;
  } cases[] = {
      {"line break in a value", "Main", "Home Page", "x\n[Services]\nProxy_Cache=no"},
      {"carriage return", "Main", "Home Page", "x\ry"},
      {"NUL", "Main", "Home Page", std::string("x\0y", 3)},
      {"'=' in a key", "Main", "a=b", "1"},
      {"']' in a section", "Ma]in", "k", "1"},
      {"empty key", "Main", " ", "1"},
      {"empty section", "", "k", "1"},
      {"comment key", "Main", ";k", "1"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(doc.Write(c.section, c.key, c.value)) << c.name;
  }
  EXPECT_EQ(doc.Serialize(), "[Main]\nHome Page=a\n");
}

// Each test gets a fresh directory, so path starts absent.
class ProfileFileTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::string path = dir.path() + "/kestravo.ini";
};

// Each Profile_ call names the file; a missing file reads as the fallback, and the first write
// creates it with '\n' endings, since there is no file to take them from.
TEST_F(ProfileFileTest, WritesCreateTheFileAndReadsSeeThem) {
  EXPECT_EQ(Profile_GetString(path, "Main", "Home Page", "none", 64), "none");
  EXPECT_EQ(Profile_WriteString(path, "Main", "Home Page", "start.htm"), 0);
  EXPECT_EQ(Profile_GetString(path, "Main", "Home Page", "none", 64), "start.htm");
  EXPECT_EQ(Profile_WriteString(path, "Main", "Count", "12"), 0);
  EXPECT_EQ(Profile_GetInt(path, "Main", "Count", 0), 12);
  EXPECT_EQ(Profile_DeleteKey(path, "Main", "Count"), 0);
  EXPECT_EQ(Profile_GetSection(path, "Main"), std::vector<std::string>{"Home Page=start.htm"});
  EXPECT_EQ(test::ReadFile(path), "[Main]\nHome Page=start.htm\n");
}

// Writes inside a batch for the same path are held in memory and seen by reads but not written;
// the nested batch joins the outer one, so its end writes nothing, and Commit writes once.
TEST_F(ProfileFileTest, ABatchReplacesTheFileOnceWhenItCloses) {
  test::WriteFile(path, "; mine\n[Main]\nA=1\n");
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  {
    ProfileBatch batch(path);
    EXPECT_EQ(Profile_WriteString(path, "Main", "A", "2"), 0);
    {
      ProfileBatch nested(path);
      EXPECT_EQ(Profile_WriteString(path, "Main", "B", "3"), 0);
    }
    EXPECT_EQ(Profile_GetString(path, "Main", "B", "", 64), "3") << "reads see the batch";
    EXPECT_EQ(test::ReadFile(path), "; mine\n[Main]\nA=1\n") << "nothing written yet";
    EXPECT_EQ(batch.Commit(), 0);
  }
  EXPECT_EQ(test::ReadFile(path), "; mine\n[Main]\nA=2\nB=3\n");
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // A new inode shows the file was replaced by rename rather than rewritten in place.
  EXPECT_NE(before.st_ino, after.st_ino) << "replaced by rename, not rewritten in place";
}

// The write stores the value already in the file, and the file keeps its inode after the batch
// ends, so it was not replaced.
TEST_F(ProfileFileTest, ABatchWithoutChangesLeavesTheFileAlone) {
  test::WriteFile(path, "[Main]\nA=1\n");
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  {
    ProfileBatch batch(path);
    EXPECT_EQ(Profile_WriteString(path, "Main", "A", "1"), 0);
  }
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(ProfileFileTest, AFileThatCannotBeReadIsNeverWrittenOver) {
  // Larger than any profile file the program reads: it gives the defaults, and a
  // write must not replace it with a file holding only the new key.
  std::string big = "[Main]\nA=1\n" + std::string(kProfileMaxBytes, ';');
  // The reads give the default; every write, inside a batch or not, and the Commit return a
  // negative value, and the file keeps its size.
  test::WriteFile(path, big);
  EXPECT_EQ(Profile_GetString(path, "Main", "A", "default", 64), "default");
  EXPECT_LT(Profile_WriteString(path, "Main", "A", "2"), 0);
  {
    ProfileBatch batch(path);
    EXPECT_LT(Profile_WriteString(path, "Main", "A", "2"), 0);
    EXPECT_LT(batch.Commit(), 0);
  }
  EXPECT_EQ(test::ReadFile(path).size(), big.size());
}

}  // namespace
}  // namespace kv
