// The runtime directory, the socket files of service names and the check that a
// peer runs as the same user.
#include "ipc/runtime_dir.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "ipc/frame.h"
#include "ipc/ipc_peer_thread.h"

namespace kv {
namespace {

TEST(IpcRuntimeDirTest, ServiceNamesMapToFilesWithoutRegardToCase) {
  test::ScopedRuntimeDir dir;
  auto a = Ipc_ServicePath("DDEProxy");
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, dir.path() + "/ddeproxy.sock");
  EXPECT_EQ(Ipc_ServicePath("ddeproxy"), a);
  EXPECT_EQ(Ipc_ServicePath("DDEPROXY"), a);

  struct Case {
    std::string name;
    std::string file;
  } cases[] = {
      {"My Viewer", "my%20viewer.sock"},
      {"../etc", "%2E%2E%2Fetc.sock"},
      {"a%b", "a%25b.sock"},
      {"x.sock", "x%2Esock.sock"},
      {std::string("\x82\xa0", 2), "%82%A0.sock"},
  };
  for (const auto& c : cases) {
    auto path = Ipc_ServicePath(c.name);
    ASSERT_TRUE(path) << c.name;
    EXPECT_EQ(*path, dir.path() + "/" + c.file) << c.name;
    auto back = Ipc_ServiceFromFileName(c.file);
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(Ipc_ServicePath(*back), path) << c.name;
  }
  EXPECT_FALSE(Ipc_ServicePath(""));
  EXPECT_FALSE(Ipc_ServicePath(std::string(kIpcMaxServiceName + 1, 'n')));
  EXPECT_FALSE(Ipc_ServiceFromFileName("notes.txt"));
  EXPECT_FALSE(Ipc_ServiceFromFileName("%zz.sock"));
}

TEST(IpcRuntimeDirTest, LongNamesGetAHashedFileThatFitsASocketAddress) {
  test::ScopedRuntimeDir dir;
  std::string longest(kIpcMaxServiceName, 'Q');
  auto path = Ipc_ServicePath(longest);
  ASSERT_TRUE(path);
  EXPECT_LT(path->size(), sizeof(sockaddr_un{}.sun_path));
  EXPECT_EQ(Ipc_ServicePath(std::string(kIpcMaxServiceName, 'q')), path);
  EXPECT_NE(Ipc_ServicePath(std::string(kIpcMaxServiceName - 1, 'q')), path);
  auto file = path->substr(path->rfind('/') + 1);
  EXPECT_EQ(file[0], '~');
  EXPECT_FALSE(Ipc_ServiceFromFileName(file));
}

TEST(IpcRuntimeDirTest, AMissingDirectoryIsMadePrivateAndASharedOneIsNeverChanged) {
  test::ScopedRuntimeDir dir;
  ASSERT_TRUE(Ipc_EnsureRuntimeDirectory());
  EXPECT_EQ(Ipc_RuntimeDirectory(), dir.path()) << "a missing directory is made and used";
  struct stat st {};
  ASSERT_EQ(::stat(dir.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A shared directory (as the system's temporary one is) keeps its mode; the
  // services get a private directory of their own inside it.
  ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
  Ipc_SetRuntimeDirectory(dir.path());
  std::string own = dir.path() + "/kestravon-" + std::to_string(::geteuid());
  EXPECT_EQ(Ipc_RuntimeDirectory(), own);
  EXPECT_TRUE(Ipc_EnsureRuntimeDirectory());
  ASSERT_EQ(::stat(dir.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 01777u) << "the shared directory lost its mode";
  ASSERT_EQ(::stat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Someone holds that name first (here: not private, as another user's would not
  // be ours): a fresh private directory beside it, never the one they made.
  ASSERT_EQ(::chmod(own.c_str(), 0755), 0);
  Ipc_SetRuntimeDirectory(dir.path());
  std::string fresh = Ipc_RuntimeDirectory();
  EXPECT_TRUE(fresh.starts_with(own + "-")) << fresh;
  EXPECT_TRUE(Ipc_EnsureRuntimeDirectory());
  ASSERT_EQ(::stat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u) << "a directory we did not make was changed";
  ::rmdir(fresh.c_str());
  ::rmdir(own.c_str());
  ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);

  // A plain file in its place: no directory can be made, and none is used.
  ASSERT_EQ(::rmdir(dir.path().c_str()), 0);
  FILE* f = std::fopen(dir.path().c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  Ipc_SetRuntimeDirectory(dir.path());
  EXPECT_FALSE(Ipc_EnsureRuntimeDirectory());
  ::unlink(dir.path().c_str());
}

TEST(IpcRuntimeDirTest, OnlyAPeerOfTheSameUserIsAllowed) {
  struct Case {
    const char* name;
    std::optional<uid_t> peer;
    uid_t self;
    bool allowed;
  } cases[] = {
      {"same user", 1000, 1000, true},
      {"another user", 1001, 1000, false},
      {"root talking to a user", 0, 1000, false},
      {"a user talking to root", 1000, 0, false},
      {"credentials unknown", std::nullopt, 1000, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Ipc_PeerUidAllowed(c.peer, c.self), c.allowed) << c.name;

  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  EXPECT_EQ(Ipc_PeerUid(fds[0]), ::geteuid());
  EXPECT_TRUE(Ipc_PeerAllowed(fds[0]));
  ::close(fds[0]);
  ::close(fds[1]);
}

// With root's rights the test can start a peer of another user for real: the
// directory and the socket file are opened up for it, so that only the server's
// own check stands in its way.
TEST(IpcRuntimeDirTest, AServerRefusesAPeerOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
  test::ScopedRuntimeDir dir;
  std::atomic<int> connects{0};
  test::IpcPeerThread peer;
  bool registered = false;
  peer.Run([&](IpcServer& server) {
    IpcServerHandlers h;
    h.on_connect = [&](IpcConv, std::string_view) { return ++connects, true; };
    registered = server.Register("Guarded", std::move(h));
  });
  ASSERT_TRUE(registered);
  auto path = *Ipc_ServicePath("Guarded");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0777), 0);

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As "nobody": connect, say hello, and expect the connection to end unanswered.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(11);
    IpcFrame hello{
        IpcFrameType::kHello, IpcFrameStatus::kOk, kIpcProtocolVersion, 0, "Guarded", "HTTP"};
    std::string bytes;
    IpcFrame_Encode(hello, bytes);
    // The server may already have hung up; that must not kill the peer.
    (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    char buf[64];
    ::_exit(::read(fd, buf, sizeof buf) <= 0 ? 0 : 12);  // the end, or a reset
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10/11: could not set up the peer; 12: it got an answer";
  EXPECT_EQ(connects.load(), 0);
  peer.Run([](IpcServer& server) { EXPECT_EQ(server.conversations(), 0u); });
}

}  // namespace
}  // namespace kv
