// Telnet-like links: the configured program is started with the host and user as
// separate arguments, or the user is told where to connect.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/load_request.h"
#include "access/telnet.h"
#include "access/url_record.h"
#include "core/error.h"
#include "support/prefs_guard.h"

namespace kv {
namespace {

using Argv = std::vector<std::string>;

struct Report {
  int pair;
  std::string first;
  std::string second;
  bool operator==(const Report&) const = default;
};

class TelnetTest : public ::testing::Test {
 protected:
  TelnetTest() {
    Error_SetReportHook([this](BrowserWindow*, int pair, std::string_view a, std::string_view b) {
      reports.push_back({pair, std::string(a), std::string(b)});
    });
    Telnet_SetLauncher([this](const Argv& argv) {
      started.push_back(argv);
      return launch_succeeds;
    });
  }
  ~TelnetTest() override {
    Error_SetReportHook(nullptr);
    Telnet_SetLauncher(nullptr);
  }

  int Load(const char* url, std::string_view wanted = kFormatPresent) {
    record = UrlRecord_New(url);
    request = LoadRequest_New();
    request->url = record.get();
    request->wanted_output = Format_Atom(wanted);
    return Url_TelnetLoad(nullptr, request.get());
  }

  test::PrefsGuard guard;
  std::unique_ptr<UrlRecord> record;
  std::unique_ptr<LoadRequest> request;
  std::vector<Report> reports;
  std::vector<Argv> started;
  bool launch_succeeds = true;
};

TEST_F(TelnetTest, InlineLoadsAreRefused) {
  EXPECT_EQ(Load("telnet://h/", kFormatInlineImage), kLoadRefusedInline);
  EXPECT_TRUE(reports.empty());
}

TEST_F(TelnetTest, WithoutAProgramTheUserIsToldWhereToConnect) {
  EXPECT_EQ(Load("telnet://h.example/"), kLoadHandled);
  EXPECT_EQ(Load("rlogin://bob@h.example:23"), kLoadHandled);
  EXPECT_EQ(Load("tn3270://bob:secret@h"), kLoadHandled);
  EXPECT_EQ(reports, (std::vector<Report>{
                         {38, "h.example", ""}, {39, "h.example:23", "bob"}, {39, "h", "bob"}}));
  EXPECT_TRUE(started.empty());
}

TEST_F(TelnetTest, TheProgramGetsHostAndUserAsArgumentsOfTheirOwn) {
  Prefs().telnet_program = "\"/opt/my term/run\" -e telnet %s -l %s";
  EXPECT_EQ(Load("telnet://bob:secret@h.example/"), kLoadHandled);
  Prefs().telnet_program = "term %s %s";
  EXPECT_EQ(Load("telnet://h.example"), kLoadHandled);
  EXPECT_EQ(started,
            (std::vector<Argv>{{"/opt/my term/run", "-e", "telnet", "h.example", "-l", "bob"},
                               {"term", "h.example"}}));
  EXPECT_TRUE(reports.empty());
}

TEST_F(TelnetTest, UnsafeHostsAndUsersAreExplainedInsteadOfStarted) {
  Prefs().telnet_program = "term %s %s";
  const char* unsafe[] = {
      "telnet://-oProxyCommand=x/",
      "telnet://-l@h/",
      "telnet://a\"b@h/",
      "telnet://a b/",
      "telnet://h\x01/",
      "telnet:///",
  };
  for (const char* url : unsafe) {
    reports.clear();
    EXPECT_EQ(Load(url), kLoadHandled) << url;
    EXPECT_EQ(reports.size(), 1u) << url;
  }
  EXPECT_TRUE(started.empty());

  launch_succeeds = false;  // a program that cannot start: the message is the fallback
  reports.clear();
  Load("telnet://h/");
  EXPECT_EQ(reports, (std::vector<Report>{{38, "h", ""}}));
}

TEST(TelnetCommandLineTest, PlaceholdersAreFilledInsideTheirArguments) {
  EXPECT_EQ(Telnet_CommandLine("t %s:%s %s", "h", "u"), (Argv{"t", "h:u"}));
  EXPECT_EQ(Telnet_CommandLine("t --x=%s %%s", "h", "u"), (Argv{"t", "--x=h", "%s"}));
  EXPECT_EQ(Telnet_CommandLine("t %s %s", "h", ""), (Argv{"t", "h"}));
  EXPECT_EQ(Telnet_CommandLine("  ", "h", "u"), std::nullopt);
  EXPECT_EQ(Telnet_CommandLine("%s", "", ""), std::nullopt);
}

}  // namespace
}  // namespace kv
