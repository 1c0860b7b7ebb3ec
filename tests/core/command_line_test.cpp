// The command line: options, URLs, local files and shortcut files.
#include "core/command_line.h"

#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

// read_first_line answers only "site.URL". Every other path, "d/empty.url" included, gives
// nothing, as an unreadable shortcut does.
CommandLineEnvironment FakeEnvironment(std::string cwd) {
  CommandLineEnvironment env;
  env.current_directory = std::move(cwd);
  env.read_first_line = [](const std::string& path) -> std::optional<std::string> {
    if (path == "site.URL") return "http://example.org/";
    if (path == "d/empty.url") return std::nullopt;
    return std::nullopt;
  };
  return env;
}

// Parses one command-line string against the fake environment, with cwd as the current directory.
CommandLine Parse(std::string_view text, std::string cwd = "/home/u") {
  CommandLine line;
  Startup_ParseCommandLine(text, line, FakeEnvironment(std::move(cwd)));
  return line;
}

TEST(CommandLineTest, StartUpUrlFromEachKindOfArgument) {
  std::string so = platform::Sjis("ソ");  // its second byte is the byte of '\'
  struct Case {
    const char* name;
    std::string text;
    std::string cwd;
    std::string want;
  } cases[] = {
      {"nothing", "", "/home/u", ""},
      {"a URL as it stands", "http://h/a?b#c", "/home/u", "http://h/a?b#c"},
      {"every scheme", "mailto:a@b", "/", "mailto:a@b"},
      {"scheme in upper case is a file", "HTTP://h/", "/w", "file:///w/HTTP://h/"},
      {"the last URL counts", "http://a/ -grab http://b/", "/", "http://b/"},
      {"Linux absolute path", "/srv/www/a.htm", "/home/u", "file:///srv/www/a.htm"},
      {"relative path", "a.htm", "/home/u", "file:///home/u/a.htm"},
      {"relative in the root", "a.htm", "/", "file:///a.htm"},
      {"drive path", "C:\\docs\\a.htm", "/home/u", "file:///C|/docs/a.htm"},
      {"drive path with slash", "C:/docs/a.htm", "/home/u", "file:///C|/docs/a.htm"},
      {"relative to a drive directory", "a.htm", "C:\\w", "file:///C|/w/a.htm"},
      {"URL-significant bytes", "/t/C#100%?.htm", "/", "file:///t/C%23100%25%3F.htm"},
      {"double-byte second byte kept", "C:\\t\\" + so + "\\x.htm", "/",
       "file:///C|/t/" + so + "/x.htm"},
      {"a UTF-8 name before '#'", "/t/\xE3\x81\x82#.htm", "/", "file:///t/\xE3\x81\x82%23.htm"},
      {"a Linux name keeps its backslash", "/t/a\\b.htm", "/", "file:///t/a\\b.htm"},
      {"shortcut file", "site.URL", "/home/u", "http://example.org/"},
      {"unreadable shortcut", "d/empty.url", "/home/u", ""},
      {"a later file replaces a URL", "http://a/ b.htm", "/w", "file:///w/b.htm"},
  };
  // Only startup_url is compared for each case.
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.text, c.cwd).startup_url, c.want) << c.name;
  }
}

TEST(CommandLineTest, OptionsMatchAsPrefixesAndOthersAreIgnored) {
  struct Case {
    const char* text;
    bool direct, dde, grab, nosplash;
  } cases[] = {
      {"", true, false, false, false},
      {"-localhost", false, false, false, false},
      {"-grab -nosplash", true, false, true, true},
      {"-ddeproxy", false, true, false, false},
      {"-x -GRAB -", true, false, false, false},
  };
  for (const Case& c : cases) {
    CommandLine line = Parse(c.text);
    EXPECT_EQ(line.direct_network, c.direct) << c.text;
    EXPECT_EQ(line.dde_proxy, c.dde) << c.text;
    EXPECT_EQ(line.grab, c.grab) << c.text;
    EXPECT_EQ(line.no_splash, c.nosplash) << c.text;
    EXPECT_EQ(line.startup_url, "") << c.text;
  }
}

TEST(CommandLineTest, OnlyAsciiWhiteSpaceSeparates) {
  // 0xA0 (a no-break space in Latin-1) and a kanji belong to the argument.
  std::string kanji = platform::Sjis("漢");
  // The leading tab and the trailing CR LF separate arguments; the bytes 0xA0 and the kanji do
  // not.
  EXPECT_EQ(Parse("\t/a\xA0" + kanji + "b.htm\r\n").startup_url, "file:///a\xA0" + kanji + "b.htm");
}

TEST(CommandLineTest, ArgumentsFromTheSystemKeepTheirSpaces) {
  CommandLine line;
  std::vector<std::string> args = {"-nosplash", "my page.htm"};
  Startup_ParseArguments(args, line, FakeEnvironment("/home/u"));
  // An argument that is already split keeps its space, which is encoded as %20.
  EXPECT_EQ(line.startup_url, "file:///home/u/my%20page.htm");
  EXPECT_TRUE(line.no_splash);
}

TEST(CommandLineTest, ShortcutFileGivesItsFirstLineWithoutTheLineEnd) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> want;
  } cases[] = {
      {"CR LF", "http://example.org/a\r\nsecond line\r\n", "http://example.org/a"},
      {"no line end", "http://example.org/b", "http://example.org/b"},
      {"control bytes at the end", "http://x/\x01\x1f\t\n", "http://x/"},
      {"empty", "", std::nullopt},
      {"empty first line", "\r\nhttp://x/\r\n", std::nullopt},
      {"long line kept whole", "http://h/" + std::string(3000, 'a') + "\n",
       "http://h/" + std::string(3000, 'a')},
      {"the Windows form", "[InternetShortcut]\r\nURL=http://w/page.html\r\nIconIndex=0\r\n",
       "http://w/page.html"},
      {"the Windows form, key in any case, after another key",
       "[internetshortcut]\nIDList=\nurl=http://w/b\n", "http://w/b"},
      {"the Windows form without a URL key", "[InternetShortcut]\r\nIconIndex=0\r\n", std::nullopt},
      {"a URL key of another section is not the address",
       "[InternetShortcut]\nX=1\n[Other]\nURL=http://o/\n", std::nullopt},
  };
  for (const Case& c : cases) {
    // The same file is rewritten for each case.
    std::string path = dir.path() + "/s.url";
    test::WriteFile(path, c.bytes);
    EXPECT_EQ(CommandLine_ReadShortcut(path), c.want) << c.name;
  }
  // A missing file gives nothing.
  EXPECT_EQ(CommandLine_ReadShortcut(dir.path() + "/missing.url"), std::nullopt);

  // A shortcut that gives nothing is remembered, so start-up can say so.
  CommandLine line;
  CommandLineEnvironment env;
  // Every shortcut read fails in this environment.
  env.read_first_line = [](const std::string&) { return std::optional<std::string>(); };
  Startup_ParseArguments(std::vector<std::string>{"gone.url"}, line, env);
  EXPECT_EQ(line.startup_url, "");
  // The shortcut's name is kept, so start-up can report it.
  EXPECT_EQ(line.unusable_shortcut, "gone.url");
}

TEST(CommandLineTest, LongArgumentsAreKeptWhole) {
  std::string url = "http://h/" + std::string(5000, 'p');
  EXPECT_EQ(Parse(url).startup_url, url);
  std::string deep(3000, 'd');
  // A current directory 3000 bytes deep is kept whole in the file URL.
  EXPECT_EQ(Parse("a.htm", "/" + deep).startup_url, "file:///" + deep + "/a.htm");
}

}  // namespace
}  // namespace kv
