// Where a program finds its files and the other programs, from where it sits.
#include "platform/install_layout.h"

#include <gtest/gtest.h>

namespace kv::platform {
namespace {

// A program directory ending in bin, or in libexec/kestravon/, gives the prefix above it, and data
// then lives under share/kestravon/. Any other directory, including /home/robin and a bare
// /usr/libexec, has no prefix. Data is then ../data/, and the candidates are the same directory
// followed by ../kestravon-window/.
TEST(InstallLayoutTest, FilesAndProgramsAreFoundFromTheProgramsOwnDirectory) {
  struct Case {
    const char* name;
    std::string program_dir;
    std::optional<std::string> prefix;
    std::string data;
    std::vector<std::string> window_program;
  } cases[] = {
      {"installed in /usr",
       "/usr/bin",
       "/usr",
       "/usr/share/kestravon/",
       {"/usr/bin/kestravon-window", "/usr/libexec/kestravon/kestravon-window"}},
      {"kestravon-window of a moved prefix",
       "/tmp/root/opt/kv/libexec/kestravon/",
       "/tmp/root/opt/kv",
       "/tmp/root/opt/kv/share/kestravon/",
       {"/tmp/root/opt/kv/bin/kestravon-window",
        "/tmp/root/opt/kv/libexec/kestravon/kestravon-window"}},
      {"the build tree",
       "/src/build/apps/kestravon",
       std::nullopt,
       "/src/build/apps/kestravon/../data/",
       {"/src/build/apps/kestravon/kestravon-window",
        "/src/build/apps/kestravon/../kestravon-window/kestravon-window"}},
      {"a name that only ends like bin",
       "/home/robin",
       std::nullopt,
       "/home/robin/../data/",
       {"/home/robin/kestravon-window", "/home/robin/../kestravon-window/kestravon-window"}},
      {"libexec without the program's own folder",
       "/usr/libexec",
       std::nullopt,
       "/usr/libexec/../data/",
       {"/usr/libexec/kestravon-window", "/usr/libexec/../kestravon-window/kestravon-window"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InstallPrefix(c.program_dir), c.prefix) << c.name;
    EXPECT_EQ(DataDirectoryFor(c.program_dir), c.data) << c.name;
    EXPECT_EQ(ProgramCandidates("kestravon-window", c.program_dir), c.window_program) << c.name;
  }
}

TEST(InstallLayoutTest, AProgramThatIsNowhereIsNamedAsItIs) {
  // A program found nowhere comes back as the bare name it was given.
  EXPECT_EQ(FindProgram("kestravon-no-such-program"), "kestravon-no-such-program");
  EXPECT_FALSE(OwnProgramDirectory().empty());
  EXPECT_TRUE(OwnProgramDirectory().ends_with("/"));
}

}  // namespace
}  // namespace kv::platform
