// Files and directories: atomic replacement, creation that never overwrites, capped
// reads and the directory roles.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/directories.h"
#include "support/temp_dir.h"

namespace kv::platform {
namespace {

// Keeps the permission bits together with setuid, setgid and sticky. A failed stat gives 0, so a
// missing path never matches an expected mode.
unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Counts only direct entries, without descending; used to show that no temporary file was left
// behind.
std::size_t EntriesIn(const std::string& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir))
    ++n;
  return n;
}

TEST(FilesTest, ReplacementIsAtomicAndKeepsTheMode) {
  test::TempDir dir;
  std::string path = dir.path() + "/settings.ini";
  ASSERT_EQ(ReplaceFileAtomically(path, "one"), 0);
  EXPECT_EQ(test::ReadFile(path), "one");
  EXPECT_EQ(ModeOf(path), 0600u) << "a new file is private";
  ::chmod(path.c_str(), 0640);
  ASSERT_EQ(ReplaceFileAtomically(path, "two"), 0);
  EXPECT_EQ(test::ReadFile(path), "two");
  EXPECT_EQ(ModeOf(path), 0640u);
  EXPECT_EQ(EntriesIn(dir.path()), 1u) << "no temporary file is left";
  // A missing parent directory makes the replacement fail with a negative value.
  EXPECT_LT(ReplaceFileAtomically(dir.path() + "/missing/x.ini", "three"), 0);
}

TEST(FilesTest, ALinkStaysALinkAndAReadOnlyFileStaysAsItIs) {
  test::TempDir dir;
  std::string real = dir.path() + "/real.ini";
  std::string link = dir.path() + "/kestravo.ini";
  test::WriteFile(real, "old");
  // The relative target "real.ini" is resolved against the link's own directory.
  ASSERT_EQ(::symlink("real.ini", link.c_str()), 0);
  ASSERT_EQ(ReplaceFileAtomically(link, "new"), 0);
  struct stat st {};
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
  EXPECT_EQ(test::ReadFile(real), "new");
  // Two entries remain: the link and the real file.
  EXPECT_EQ(EntriesIn(dir.path()), 2u) << "no temporary file is left";

  // A link to a file that is not there yet creates that file.
  std::string dangling = dir.path() + "/dangling.ini";
  ASSERT_EQ(::symlink("later.ini", dangling.c_str()), 0);
  ASSERT_EQ(ReplaceFileAtomically(dangling, "made"), 0);
  EXPECT_EQ(test::ReadFile(dir.path() + "/later.ini"), "made");

  // No write permission for anyone: left as it is, even for root.
  ::chmod(real.c_str(), 0444);
  // A 0444 file is refused with -EACCES, and both its content and its mode stay unchanged.
  EXPECT_EQ(ReplaceFileAtomically(link, "newer"), -EACCES);
  EXPECT_EQ(test::ReadFile(real), "new");
  EXPECT_EQ(ModeOf(real), 0444u);
}

TEST(FilesTest, ExclusiveCreationNeverTouchesWhatExists) {
  test::TempDir dir;
  std::string path = dir.path() + "/hotlist.htm";
  EXPECT_EQ(CreateFileExclusively(path, "new"), 0);
  EXPECT_EQ(CreateFileExclusively(path, "again"), -EEXIST);
  EXPECT_EQ(test::ReadFile(path), "new");
  // A link to a file that does not exist cannot be read, yet the name is taken:
  // creating must not follow it and write where it points.
  std::string link = dir.path() + "/link.htm";
  // The link points at target.htm, which does not exist.
  ASSERT_EQ(::symlink((dir.path() + "/target.htm").c_str(), link.c_str()), 0);
  EXPECT_FALSE(CanOpenForReading(link));
  EXPECT_EQ(CreateFileExclusively(link, "x"), -EEXIST);
  EXPECT_FALSE(test::FileExists(dir.path() + "/target.htm"));
  // Two entries remain: hotlist.htm and the link. No target was created.
  EXPECT_EQ(EntriesIn(dir.path()), 2u);
}

TEST(FilesTest, CopyingMakesAWritableCopyOnlyWhereNothingIs) {
  test::TempDir dir;
  std::string from = dir.path() + "/seed.ini";
  std::string to = dir.path() + "/copy.ini";
  test::WriteFile(from, "[Main]\n");
  ::chmod(from.c_str(), 0444);
  EXPECT_EQ(CopyFileIfAbsent(from, to, 1024), 0);
  EXPECT_EQ(test::ReadFile(to), "[Main]\n");
  EXPECT_EQ(ModeOf(to), 0600u);
  test::WriteFile(to, "mine");
  EXPECT_EQ(CopyFileIfAbsent(from, to, 1024), -EEXIST);
  EXPECT_EQ(test::ReadFile(to), "mine");
  EXPECT_EQ(CopyFileIfAbsent(dir.path() + "/none", dir.path() + "/n", 1024), -ENOENT);
  // "[Main]\n" is 7 bytes, which is over the cap of 3, so the copy is refused with -EFBIG.
  EXPECT_EQ(CopyFileIfAbsent(from, dir.path() + "/small", 3), -EFBIG);
}

TEST(FilesTest, ReadsAreCappedAndTellMissingFromUnreadable) {
  test::TempDir dir;
  std::string path = dir.path() + "/f";
  test::WriteFile(path, "12345");
  // The cap is inclusive: 5 bytes under a cap of 5 are read, while a cap of 4 gives kTooLarge.
  EXPECT_EQ(ReadWholeFile(path, 5).bytes, "12345");
  EXPECT_EQ(ReadWholeFile(path, 4).status, FileStatus::kTooLarge);
  EXPECT_EQ(ReadWholeFile(dir.path() + "/none", 5).status, FileStatus::kMissing);
  // A path under a missing directory also counts as missing, not as unreadable.
  EXPECT_EQ(ReadWholeFile(dir.path() + "/none/deeper", 5).status, FileStatus::kMissing);
  // A directory exists but cannot be read as a file.
  EXPECT_EQ(ReadWholeFile(dir.path(), 5).status, FileStatus::kUnreadable);
}

TEST(FilesTest, CurrentDirectoryOfAnyLength) {
  test::TempDir dir;
  std::string deep = dir.path();
  // Twelve components of 41 characters each add 492 characters to the temporary path.
  for (int i = 0; i < 12; ++i)
    deep += "/" + std::string(40, static_cast<char>('a' + i));
  ASSERT_TRUE(MakeDirectories(deep, 0700));
  EXPECT_EQ(ModeOf(deep), 0700u);
  auto old = CurrentDirectory();
  ASSERT_TRUE(old.has_value());
  ASSERT_EQ(::chdir(deep.c_str()), 0);
  auto now = CurrentDirectory();
  // Changes back before the remaining checks, so a failure there does not leave the process inside
  // the deep directory.
  ASSERT_EQ(::chdir(old->c_str()), 0);
  ASSERT_TRUE(now.has_value());
  // Compared with the canonical form, with links resolved.
  EXPECT_EQ(*now, std::filesystem::canonical(deep).string());
}

TEST(DirectoriesTest, ThePerUserDirectoryFollowsTheEnvironment) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::string kestravon_home, xdg, home, want;
  } cases[] = {
      {"own variable first", dir.path() + "/k", dir.path() + "/x", dir.path(), dir.path() + "/k/"},
      {"then XDG", "", dir.path() + "/x", dir.path(), dir.path() + "/x/kestravon/"},
      {"a relative XDG is ignored", "", "rel", dir.path(), dir.path() + "/.config/kestravon/"},
      {"then HOME", "", "", dir.path() + "/h", dir.path() + "/h/.config/kestravon/"},
  };
  for (const Case& c : cases) {
    test::ScopedEnv a("KESTRAVON_HOME", c.kestravon_home);
    test::ScopedEnv b("XDG_CONFIG_HOME", c.xdg);
    test::ScopedEnv h("HOME", c.home);
    EXPECT_EQ(UserDirectory(), std::optional<std::string>(c.want)) << c.name;
    EXPECT_EQ(ModeOf(c.want), 0700u) << c.name;
  }
  test::ScopedEnv data("KESTRAVON_DATA_DIR", "/opt/kv/data");
  // The data variable is taken as given, with a trailing slash added.
  EXPECT_EQ(ProgramDirectory(), "/opt/kv/data/");
  test::ScopedEnv tmp("TMPDIR", "");
  // An empty TMPDIR falls back to /tmp/.
  EXPECT_EQ(SystemTempDirectory(), "/tmp/");
}

TEST(DirectoriesTest, MetricLocalesMeasureInCentimetres) {
  test::ScopedEnv all("LC_ALL", "de_DE.UTF-8");
  EXPECT_FALSE(MeasurementIsUS());
}

}  // namespace
}  // namespace kv::platform
