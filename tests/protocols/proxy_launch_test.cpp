// Starting the proxy server: a running server is used, a missing one is started
// from the first program that exists and stopped again, and a program that cannot
// serve gives the message.
#include "protocols/proxy_launch.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "core/preferences.h"
#include "ipc/registry.h"
#include "ipc/runtime_dir.h"
#include "net/socket_table.h"
#include "platform/process.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

// Fixture for the launch tests: every change it makes to the preferences, the IPC runtime
// directory and the report hook is undone in the destructor, so later tests see the settings as
// they were.
class ProxyLaunchTest : public ::testing::Test {
 protected:
  // saved_ copies the preferences in the initializer, before the constructor body changes them, so
  // the destructor restores the values from before this test.
  ProxyLaunchTest() : saved_(Prefs()) {
    // English dialog texts, so the reports can be compared with the English messages the tests
    // expect.
    Prefs().use_japanese_dlgmsg = false;
    Ipc_SetRuntimeDirectory(dir.path());
    // Each report is stored as "pair: " followed by both texts joined; for example pair 49 with "…
    // Program: " and "/bin/true" becomes "49: … Program: /bin/true".
    Error_SetReportHook([this](BrowserWindow*, int pair, std::string_view a, std::string_view b) {
      reports.push_back(std::to_string(pair) + ": " + std::string(a) + std::string(b));
    });
  }
  // The hook captures this, so it is cleared first; a later report then never reaches a fixture
  // that is gone.
  ~ProxyLaunchTest() override {
    Error_SetReportHook({});
    Ipc_SetRuntimeDirectory("");
    Prefs() = saved_;
  }
  test::TempDir dir;
  std::vector<std::string> reports;

 private:
  Preferences saved_;
};

TEST_F(ProxyLaunchTest, AMissingServerIsStartedForUsAloneAndStoppedARunningOneIsOnlyUsed) {
  Prefs().dde_proxy_server = "LaunchTest";
  // The first candidate does not exist in the fresh temporary directory, so the launch passes over
  // it to the built program; that is why started.program is KV_PROXY_PROGRAM.
  std::vector<std::string> candidates = {dir.path() + "/kestravon-proxy", KV_PROXY_PROGRAM};
  ProxyLaunch started = ProxyServer_Ensure("LaunchTest", candidates);
  ASSERT_EQ(started.outcome, ProxyLaunchOutcome::kStarted);
  EXPECT_EQ(started.program, KV_PROXY_PROGRAM);
  // A started server is registered under the setting's name, a dash and this process's id, for
  // example "LaunchTest-4242", not under the shared name.
  const std::string own = "LaunchTest-" + std::to_string(platform::Process_Id());
  EXPECT_EQ(started.service, own);
  EXPECT_TRUE(Ipc_ServiceRegistered(own));
  // While our own server runs, the proxy sockets use its service name.
  EXPECT_EQ(ProxySockets_Service(), own);

  // A served name is only used, and stopping what was only used stops nothing.
  ProxyLaunch found = ProxyServer_Ensure(own, candidates);
  // The name is already registered, so the server is used and nothing is started.
  EXPECT_EQ(found.outcome, ProxyLaunchOutcome::kServing);
  EXPECT_EQ(found.service, own);
  ProxyServer_Stop(found);
  EXPECT_TRUE(Ipc_ServiceRegistered(own));

  // Only the launch that started the server unregisters it, and the sockets then go back to the
  // name in the preferences.
  ProxyServer_Stop(started);
  EXPECT_FALSE(Ipc_ServiceRegistered(own));
  EXPECT_EQ(ProxySockets_Service(), "LaunchTest") << "back to the setting";
  EXPECT_TRUE(reports.empty());
}

TEST_F(ProxyLaunchTest, WithoutAServerTheNetworkStaysOffWithAMessage) {
  const std::string message =
      "49: The proxy server could not be started, so documents on the network cannot be "
      "loaded.  Local files can still be viewed.  Program: ";
  struct Case {
    const char* name;
    std::vector<std::string> candidates;
    ProxyLaunchOutcome outcome;
    std::string program;
  } cases[] = {
      {"no program", {dir.path() + "/none"}, ProxyLaunchOutcome::kNotFound, "kestravon-proxy"},
      {"a program that ends without serving",
       {"/bin/true"},
       ProxyLaunchOutcome::kNotStarted,
       "/bin/true"},
  };
  for (const Case& c : cases) {
    reports.clear();
    ProxyLaunch launch = ProxyServer_Ensure("LaunchTest", c.candidates);
    EXPECT_EQ(launch.outcome, c.outcome) << c.name;
    EXPECT_EQ(reports, std::vector<std::string>{message + c.program}) << c.name;
    // After a failed launch the sockets keep the service name from the preferences.
    EXPECT_EQ(ProxySockets_Service(), Prefs().dde_proxy_server) << c.name;
  }
}

// The candidates are tried in this order: the installed layout comes first, then the program's own
// directory.
TEST(ProxyLaunchCandidatesTest, InTheInstallationOrInTheBuildTree) {
  // kestravon-window runs from libexec; the proxy server is in bin.
  EXPECT_EQ(ProxyServer_Candidates("/opt/k/libexec/kestravon"),
            (std::vector<std::string>{"/opt/k/bin/kestravon-proxy",
                                      "/opt/k/libexec/kestravon/kestravon-proxy"}));
  // In the build tree the proxy server is found in a sibling directory of the window program's
  // directory.
  EXPECT_EQ(ProxyServer_Candidates("/b/apps/kestravon"),
            (std::vector<std::string>{"/b/apps/kestravon/kestravon-proxy",
                                      "/b/apps/kestravon/../kestravon-proxy/kestravon-proxy"}));
}

}  // namespace
}  // namespace kv
