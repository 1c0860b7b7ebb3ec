// Saving the two files: nothing is ever lost. A file that was not read whole is not
// written over, a file still being read is read to its end first, a save that fails
// or is killed half-way leaves the old file whole, and the expiry of old visits.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/messages.h"
#include "nav_fixture.h"
#include "platform/files.h"

namespace kv {
namespace {

using test::kNavTestNow;

class NavSaveTest : public test::NavTest {};

constexpr std::int64_t kDay = 86400;

TEST_F(NavSaveTest, AFileThatIsNotOneOfOursIsNeverWrittenOver) {
  const std::string notes = "my notes\r\nnothing like a hotlist\r\n";
  test::WriteFile(Path("hotlist.htm"), notes);
  LoadHotlist(Path("hotlist.htm"));
  EXPECT_EQ(Hotlist_FileState(), NavFileState::kUnreadable);
  EXPECT_EQ(Hotlist_Add("A", "http://h/a"), HotlistResult::kDone) << "kept for this session";
  EXPECT_EQ(Hotlist_Count(), 1);
  EXPECT_EQ(test::ReadFile(Path("hotlist.htm")), notes);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "49: The file " + Path("hotlist.htm") +
                            " could not be read completely, so the program does not write over "
                            "it. The changes of this session are not saved.");

  test::WriteFile(Path("globhist.htm"), notes);
  LoadHistory(Path("globhist.htm"));
  GlobalHistory_Record("http://h/a", "A", 5);
  EXPECT_EQ(GlobalHistory_Save(60), -1);
  EXPECT_EQ(test::ReadFile(Path("globhist.htm")), notes);

  // A directory where the file should be cannot be read either.
  ASSERT_TRUE(platform::MakeDirectories(Path("dir.htm"), 0700));
  LoadHistory(Path("dir.htm"));
  EXPECT_EQ(GlobalHistory_FileState(), NavFileState::kUnreadable);
}

TEST_F(NavSaveTest, AFileStillBeingReadIsReadToItsEndBeforeItIsWritten) {
  std::string file = "<title>Hotlist</title>\r\n";
  std::string history = "<title>Global History</title>\r\n";
  for (int i = 0; i < 3000; ++i) {
    file += "<a href=\"http://h/" + std::to_string(i) + "\">Entry</a><p>\r\n";
    history += "<a href=\"http://h/" + std::to_string(i) + "\" name=\"" +
               std::to_string(kNavTestNow) + "\">Visit</a><p>\r\n";
  }
  test::WriteFile(Path("hotlist.htm"), file);
  test::WriteFile(Path("globhist.htm"), history);
  Hotlist_Load(Path("hotlist.htm"));
  GlobalHistory_Load(Path("globhist.htm"));
  ASSERT_EQ(Hotlist_FileState(), NavFileState::kReading) << "no thread has stepped yet";

  EXPECT_EQ(Hotlist_Add("Dup", "http://h/2999"), HotlistResult::kDuplicate)
      << "the entries of the file count before the new one";
  EXPECT_EQ(Hotlist_Add("New", "http://h/new"), HotlistResult::kDone);
  EXPECT_EQ(Hotlist_Count(), 3001);
  EXPECT_EQ(Hotlist_Get(3000)->url, "http://h/new");

  // A visit during the reading is newer than the file's entry for the same URL.
  GlobalHistory_Record("http://h/7", "Seen again", kNavTestNow + 60);
  EXPECT_EQ(GlobalHistory_Save(60), 0);
  EXPECT_EQ(GlobalHistory_Count(), 3000);
  EXPECT_EQ(*GlobalHistory_LastVisit("http://h/7"), kNavTestNow + 60);
  RunUntilIdle();
  EXPECT_TRUE(reports.empty());
}

TEST_F(NavSaveTest, ExpiryByWholeDays) {
  struct Row {
    const char* name;
    int expire_days;
    std::int64_t age;
    bool written;
  } rows[] = {
      {"60 days 23 hours is within 60 days", 60, 60 * kDay + 23 * 3600, true},
      {"61 days is not", 60, 61 * kDay, false},
      {"no expiry keeps the oldest", -1, 10000 * kDay, true},
      {"0 keeps nothing, not even today's", 0, 0, false},
      {"a visit with no time expires", 60, kNavTestNow, false},
  };
  for (const Row& row : rows) {
    Nav_Reset();
    LoadHistory(Path("globhist.htm"));
    GlobalHistory_Record("http://h/x", "X", kNavTestNow - row.age);
    ASSERT_EQ(GlobalHistory_Save(row.expire_days), 0) << row.name;
    EXPECT_EQ(test::ReadFile(Path("globhist.htm")).find("http://h/x") != std::string::npos,
              row.written)
        << row.name;
  }
}

TEST_F(NavSaveTest, AFailedSaveSaysSoAndLeavesNothingBehind) {
  LoadHotlist(Path("missing-dir/hotlist.htm"));
  EXPECT_EQ(Hotlist_FileState(), NavFileState::kRead) << "no file: nothing to lose";
  Hotlist_Add("A", "http://h/a");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "2: " + Path("missing-dir/hotlist.htm"));
  EXPECT_FALSE(test::FileExists(Path("missing-dir")));
}

// The writer is killed between each two of its steps, in a child process: the file
// is then the old one or the new one, whole, never missing, empty or cut.
TEST_F(NavSaveTest, AKillDuringTheSaveNeverLeavesTheFileMissingEmptyOrCut) {
  using platform::ReplaceStep;
  LoadHotlist(Path("hotlist.htm"));
  Hotlist_Add("Old", "http://h/old");
  const std::string old_text = test::ReadFile(Path("hotlist.htm"));
  struct Row {
    const char* name;
    ReplaceStep step;
    bool new_text;
  } rows[] = {
      {"temporary file made", ReplaceStep::kTemporaryCreated, false},
      {"half written", ReplaceStep::kPartWritten, false},
      {"written, not yet renamed", ReplaceStep::kWritten, false},
      {"renamed", ReplaceStep::kRenamed, true},
  };
  static ReplaceStep kill_at;
  for (const Row& row : rows) {
    kill_at = row.step;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::SetReplaceStepObserver([](ReplaceStep step) {
        if (step == kill_at) ::kill(::getpid(), SIGKILL);
      });
      Hotlist_Add("New", "http://h/" + std::string(8192, 'N'));
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << row.name;
    const std::string now = test::ReadFile(Path("hotlist.htm"));
    if (row.new_text) {
      EXPECT_NE(now.find(std::string(8192, 'N') + "\">New</a><p>\r\n"), std::string::npos)
          << row.name;
    } else {
      EXPECT_EQ(now, old_text) << row.name;
    }
  }
}

}  // namespace
}  // namespace kv
