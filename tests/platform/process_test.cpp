// Programs started from an argument vector: arguments arrive untouched, a missing
// program is an error of the start, and the child inherits none of our descriptors.
#include "platform/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace kv::platform {
namespace {

namespace fs = std::filesystem;

class ProcessTest : public ::testing::Test {
 protected:
  ProcessTest() {
    std::string pattern = (fs::temp_directory_path() / "kv-process-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
  }
  ~ProcessTest() override { fs::remove_all(dir); }

  static int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

  fs::path dir;
};

TEST_F(ProcessTest, ArgumentsReachTheProgramExactlyAsGiven) {
  // Every byte a shell would act on stays part of the one argument.
  const std::string name = "a b;c'd\"e$(touch x)`f`|g&h*";
  ProcessStart started = Process_Start({"touch", (dir / name).string()});
  ASSERT_GT(started.pid, 0) << "error " << started.error;
  EXPECT_EQ(ExitCode(Process_Wait(started.pid)), 0);
  EXPECT_TRUE(fs::exists(dir / name));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ProcessTest, StartFailuresAreReportedAndExitStatusesKept) {
  ProcessStart missing = Process_Start({(dir / "no-such-program").string()});
  EXPECT_EQ(missing.pid, -1);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_EQ(Process_Start({}).error, EINVAL);

  ProcessStart failing = Process_Start({"false"});
  ASSERT_GT(failing.pid, 0);
  EXPECT_EQ(ExitCode(Process_Wait(failing.pid)), 1);
}

TEST_F(ProcessTest, ChildInheritsNoDescriptorOfOurs) {
  int fd = ::open((dir / "open-file").c_str(), O_CREAT | O_WRONLY, 0600);  // no O_CLOEXEC
  ASSERT_GE(fd, 3);
  std::string probe = "test -e /proc/self/fd/" + std::to_string(fd);
  ProcessStart started = Process_Start({"sh", "-c", probe});
  ASSERT_GT(started.pid, 0);
  EXPECT_EQ(ExitCode(Process_Wait(started.pid)), 1);
  ::close(fd);
}

}  // namespace
}  // namespace kv::platform
