// Binding the socket table at start-up, the failing stubs, and unbinding.
#include "net/socket_table.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "core/messages.h"
#include "net/direct_sockets.h"
#include "net/net_test_support.h"

namespace kv {
namespace {

// Number of start-up calls in the current case; each case sets it back to 0.
int startups = 0;
// Lets a case choose what the start-up call answers, for example WSASYSNOTREADY to make it fail.
int startup_result = 0;

// Also checks that every start-up call asks for version 0x0101.
int ScriptedStartup(std::uint16_t version, WsaData*) {
  ++startups;
  EXPECT_EQ(version, 0x0101);
  return startup_result;
}
// Returns 7, so a test can see that the library's clean-up answer comes back out of Net_Unbind.
int ScriptedCleanup() {
  return 7;
}

// The built-in library with its start-up and clean-up calls counted.
SocketTable ScriptedLibrary() {
  // Only the two entries are replaced; every other call still goes to the direct sockets.
  SocketTable t = DirectSockets_Table();
  t.WSAStartup = ScriptedStartup;
  t.WSACleanup = ScriptedCleanup;
  return t;
}

class SocketTableTest : public test::NetTest {
 protected:
  SocketTableTest() {
    // Collects the message number of each error report, so a case can check which reports were
    // made.
    Error_SetReportHook([this](BrowserWindow*, int pair, std::string_view, std::string_view) {
      reports.push_back(pair);
    });
  }
  // Restores the direct table as the default library and removes any shim. A test that registered
  // ScriptedLibrary then leaves nothing behind for the next test.
  ~SocketTableTest() override {
    Error_SetReportHook(nullptr);
    Net_Unbind();
    Net_RegisterLibrary(kDefaultSocketLibrary, DirectSockets_Table());
    Net_UnregisterLibrary(kShimSocketLibrary);
  }
  std::vector<int> reports;
};

TEST_F(SocketTableTest, BindingFollowsTheStartupFlagsAndTheLibrary) {
  SocketTable lacking = ScriptedLibrary();
  // Without this one entry the shim counts as incomplete.
  lacking.WSAAsyncGetHostByName = nullptr;
  struct Case {
    const char* name;
    int enabled, proxy;
    bool shim_wanted;
    const SocketTable* shim;  // registered as the shim library, or none
    int startup_answer;
    NetBinding binding;
    int available, result, startups_made;
    std::vector<int> reported;
  };
  SocketTable complete = ScriptedLibrary();
  // Example rows: networking off with proxy 1 binds kProxy and makes no start-up call. A shim that
  // lacks an entry falls back to stubs. A failing start-up still binds kDirect and counts as
  // available, but Net_Bind returns -1 and reports kMsgNetworkInit once.
  Case cases[] = {
      {"networking on", 1, 0, false, nullptr, 0, NetBinding::kDirect, 1, 0, 1, {}},
      {"networking off", 0, 0, false, nullptr, 0, NetBinding::kStubs, 0, 0, 0, {}},
      {"proxy mode, as start-up binds", 0, 1, false, nullptr, 0, NetBinding::kProxy, 1, 0, 0, {}},
      {"shim wanted, none installed", 1, 0, true, nullptr, 0, NetBinding::kStubs, 0, 0, 0, {}},
      {"shim lacking an entry", 1, 0, true, &lacking, 0, NetBinding::kStubs, 0, 0, 0, {}},
      {"complete shim", 1, 0, true, &complete, 0, NetBinding::kDirect, 1, 0, 1, {}},
      {"start-up call fails",
       1,
       0,
       false,
       nullptr,
       WSASYSNOTREADY,
       NetBinding::kDirect,
       1,
       -1,
       1,
       {kMsgNetworkInit}},
  };
  for (const Case& c : cases) {
    // Each case starts unbound, with ScriptedLibrary as the default, and has a shim only when
    // c.shim is set. No binding from an earlier case carries over.
    Net_Unbind();
    Net_RegisterLibrary(kDefaultSocketLibrary, ScriptedLibrary());
    Net_UnregisterLibrary(kShimSocketLibrary);
    if (c.shim) Net_RegisterLibrary(kShimSocketLibrary, *c.shim);
    // Net_Bind reads this preference when it decides whether to look for the shim.
    Prefs().use_qk_shim = c.shim_wanted;
    startups = 0;
    startup_result = c.startup_answer;
    reports.clear();

    EXPECT_EQ(Net_Bind(c.enabled, c.proxy), c.result) << c.name;
    EXPECT_EQ(Net_CurrentBinding(), c.binding) << c.name;
    EXPECT_EQ(Net_IsAvailable(), c.available) << c.name;
    EXPECT_EQ(startups, c.startups_made) << c.name;
    EXPECT_EQ(reports, c.reported) << c.name;
  }
}

TEST_F(SocketTableTest, TheStubsFailAtOnce) {
  // With networking off, every Sock_ call goes to the stubs.
  ASSERT_EQ(Net_Bind(0, 0), 0);
  ASSERT_EQ(Net_CurrentBinding(), NetBinding::kStubs);
  NetSockAddrIn addr;
  int len = sizeof addr;
  std::uint32_t arg = 1;
  std::string name;
  HostEntry answer;
  char buf[4];
  struct Row {
    const char* entry;
    long got, want;
  } rows[] = {
      {"accept", Sock_Accept(1, &addr, &len), -1},
      {"bind", Sock_Bind(1, &addr, len), -1},
      {"closesocket", Sock_CloseSocket(1), -1},
      {"connect", Sock_Connect(1, &addr, len), -1},
      {"getsockname", Sock_GetSockName(1, &addr, &len), -1},
      {"htons", Sock_Htons(80), 0},
      {"htonl", static_cast<long>(Sock_Htonl(1)), 0},
      {"inet_addr", static_cast<long>(Sock_InetAddr("127.0.0.1")), 0},
      {"listen", Sock_Listen(1, 5), -1},
      {"ntohs", Sock_Ntohs(80), 0},
      {"recv", Sock_Recv(1, buf, 0), -1},
      {"send", Sock_Send(1, std::span<const char>(buf, 1), 0), -1},
      {"socket", Sock_Socket(NET_AF_INET, NET_SOCK_STREAM, 0), -1},
      {"gethostbyaddr", Sock_GetHostByAddr(std::span<const char>(buf, 4), 2).has_value(), 0},
      {"gethostbyname", Sock_GetHostByName("localhost").has_value(), 0},
      {"gethostname", Sock_GetHostName(&name), -1},
      {"WSAStartup", Sock_Startup(0x0101, nullptr), -1},
      {"WSACleanup", Sock_Cleanup(), -1},
      {"WSAGetLastError", Sock_GetLastError(), -1},
      {"WSAIsBlocking", Sock_IsBlocking(), 0},
      {"WSACancelBlockingCall", Sock_CancelBlockingCall(), -1},
      {"WSAUnhookBlockingHook", Sock_UnhookBlockingHook(), -1},
      {"WSASetBlockingHook", Sock_SetBlockingHook(nullptr) != nullptr, 0},
      {"setsockopt", Sock_SetSockOpt(1, NET_SOL_SOCKET, NET_SO_LINGER, "\0\0\0\0"), -1},
      {"ioctlsocket", Sock_IoctlSocket(1, NET_FIONBIO, &arg), -1},
      {"WSACancelAsyncRequest", Sock_CancelAsyncRequest(1), -1},
      {"WSAAsyncSelect", Sock_AsyncSelect(1, notices_target, 1, NET_FD_READ), -1},
      {"WSAAsyncGetHostByName", Sock_AsyncGetHostByName(notices_target, 1, "x", &answer), 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(r.got, r.want) << r.entry;
}

TEST_F(SocketTableTest, UnbindingCleansUpAndLeavesNothingOpen) {
  Net_RegisterLibrary(kDefaultSocketLibrary, ScriptedLibrary());
  // Set here because the global keeps whatever value an earlier test left in it.
  startup_result = 0;
  ASSERT_EQ(Net_Bind(1, 0), 0);
  Socket s = Sock_Socket(NET_AF_INET, NET_SOCK_STREAM, NET_IPPROTO_TCP);
  ASSERT_GT(s, 0);
  // Counts the sockets currently open through the direct table.
  EXPECT_EQ(DirectSockets_OpenCount(), 1);
  // Unbinding closes the open socket and switches every entry back to the stubs.
  EXPECT_EQ(Net_Unbind(), 7);  // the library's clean-up answer
  EXPECT_EQ(DirectSockets_OpenCount(), 0);
  EXPECT_EQ(Net_IsAvailable(), 0);
  EXPECT_EQ(Sock_Socket(NET_AF_INET, NET_SOCK_STREAM, NET_IPPROTO_TCP), -1);  // stubs now

  ASSERT_EQ(Net_Bind(0, 1), 0);
  EXPECT_EQ(Net_Unbind(), 0);  // no clean-up call in proxy mode
}

}  // namespace
}  // namespace kv
