// The directory page: its title, heading and "Up to" link, and its entries, as a
// structured target receives them.
#include "document/dir_page.h"

#include <gtest/gtest.h>

#include "recording_target.h"

namespace kv {
namespace {

std::string Begin(std::string_view url) {
  test::RecordingTarget target;
  target.isa = &test::RecordingClass();
  DirPage_Begin(&target, url);
  return target.Events();
}

TEST(DirPageTest, TheHeadNamesTheDirectoryAndLinksUp) {
  struct Case {
    const char* url;
    const char* events;
  };
  const Case cases[] = {
      {"ftp://h/pub/docs",
       "<TITLE>\"docs directory\"</TITLE><H1>\"docs\"</H1>"
       "<A HREF=\"docs/..\" NAME=\"\">\"Up to pub\"</A>"},
      {"ftp://h/docs",
       "<TITLE>\"docs directory\"</TITLE><H1>\"docs\"</H1>"
       "<A HREF=\"docs/../\" NAME=\"\">\"Up to /\"</A>"},
      {"ftp://h/", "<TITLE>\"Welcome\"</TITLE><H1>\"Welcome\"</H1>"},
      // The link keeps the segment as the URL has it; only the text is unescaped.
      {"ftp://h/my%20files/C%23",
       "<TITLE>\"C# directory\"</TITLE><H1>\"C#\"</H1>"
       "<A HREF=\"C%23/..\" NAME=\"\">\"Up to my files\"</A>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Begin(c.url), c.events) << c.url;
}

TEST(DirPageTest, EntriesAreEscapedLinksWithTheirNamesAsText) {
  test::RecordingTarget target;
  target.isa = &test::RecordingClass();
  DirPage_Entry(&target, "ftp://h/pub", "read me.txt");
  DirPage_Entry(&target, "ftp://h/pub", "..");
  DirPage_Entry(&target, "ftp://h/pub", "C#");
  EXPECT_EQ(target.Events(),
            "<A HREF=\"ftp://h/pub/read%20me.txt\">\"read me.txt\"</A>"
            "<A HREF=\"ftp://h/pub/../\">\"..\"</A>"
            "<A HREF=\"ftp://h/pub/C%23\">\"C#\"</A>");
}

}  // namespace
}  // namespace kv
