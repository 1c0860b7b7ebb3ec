// FTP logins from the browser's side, end to end: the HTTP client through the
// real proxy server (started for the test) to a scripted FTP server, with a login
// dialog that answers from a script. A refusal asks once; the answer goes again
// and is kept for the next request; Cancel ends quietly; an answer refused in its
// turn ends the load with one message.
#include <gtest/gtest.h>

#include "ipc/runtime_dir.h"
#include "net/socket_table.h"
#include "protocols/ftp_login.h"
#include "protocols/ftp_server.h"
#include "protocols/http_fixture.h"
#include "protocols/proxy_launch.h"
#include "support/temp_dir.h"
#include "ui/login_prompt.h"

namespace kv {
namespace {

using Lines = std::vector<std::string>;

class FtpLoginTest : public test::HttpTest {
 protected:
  FtpLoginTest() {
    Ipc_SetRuntimeDirectory(dir.path());
    Net_Unbind();
    Net_Bind(0, 1);
    proxy = ProxyServer_Ensure("FtpLoginTest", {KV_PROXY_PROGRAM});
    Prefs().proxy = "http://proxy-server.invalid:80/";
    Login_SetPrompter([this](BrowserWindow*, std::shared_ptr<LoginRequest> question) {
      questions.push_back(question->message + (question->password_only ? " [password]" : ""));
      LoginAnswer answer;
      if (!answers.empty()) {
        answer = answers.front();
        answers.erase(answers.begin());
      }
      Login_Answer(question, answer);
    });
  }
  ~FtpLoginTest() override {
    Login_SetPrompter(nullptr);
    FtpLogin_ForgetAll();
    ProxyServer_Stop(proxy);
    Ipc_SetRuntimeDirectory("");
  }

  int Load(const std::string& url) {
    test::Presented() = test::Recording();
    return Run(url, [](LoadRequest& r) { r.url->use_proxy = true; });
  }

  test::TempDir dir;
  ProxyLaunch proxy;
  Lines questions;
  std::vector<LoginAnswer> answers;
};

LoginAnswer Give(std::string user, std::string password) {
  return LoginAnswer{true, std::move(user), std::move(password)};
}

TEST_F(FtpLoginTest, RefusalsAskOnceAndAnswersAreKept) {
  ASSERT_EQ(proxy.outcome, ProxyLaunchOutcome::kStarted);
  struct Case {
    const char* name;
    std::map<std::string, std::string> users;
    const char* userinfo;  // before the host in the address
    std::vector<LoginAnswer> answers;
    bool shown;
    Lines questions;
    Lines reports;
    Lines logins;  // USER and PASS lines the server heard
  };
  const Case cases[] = {
      {"user and password in the address",
       {{"bob", "s3"}},
       "bob:s3@",
       {},
       true,
       {},
       {},
       {"USER bob", "PASS s3"}},
      {"a wrong password, then the dialog",
       {{"bob", "s3"}},
       "bob:no@",
       {Give("", "s3")},
       true,
       {"Login failed as User:bob. [password]"},
       {},
       {"USER bob", "PASS no", "USER bob", "PASS s3"}},
      {"a user without a password is asked for it",
       {{"bob", "s3"}},
       "bob@",
       {Give("", "s3")},
       true,
       {"Password for User:bob [password]"},
       {},
       {"USER bob", "USER bob", "PASS s3"}},
      {"anonymous refused, then ftp, then the dialog",
       {{"bob", "s3"}},
       "",
       {Give("bob", "s3")},
       true,
       {"Login failed as User:anonymous."},
       {},
       {"USER anonymous", "USER ftp", "USER bob", "PASS s3"}},
      {"Cancel ends without a message",
       {{"bob", "s3"}},
       "",
       {LoginAnswer{}},
       false,
       {"Login failed as User:anonymous."},
       {},
       {"USER anonymous", "USER ftp"}},
      {"a refused answer ends the load with one message and no second dialog",
       {{"bob", "s3"}},
       "",
       {Give("bob", "guess"), Give("bob", "s3")},
       false,
       {"Login failed as User:anonymous."},
       {"49: Login failed as User:bob.|"},
       {"USER anonymous", "USER ftp", "USER bob", "PASS guess"}},
  };
  for (const Case& c : cases) {
    test::ScriptedFtpServer::Options options;
    options.users = c.users;
    options.files = {{"/pub/readme.txt", "hello"}};
    test::ScriptedFtpServer server(options);
    questions.clear();
    reports.clear();
    answers = c.answers;
    Load("ftp://" + std::string(c.userinfo) + "127.0.0.1:" + std::to_string(server.port()) +
         "/pub/readme.txt");
    EXPECT_EQ(test::Presented().bytes, c.shown ? "hello" : "") << c.name;
    EXPECT_EQ(questions, c.questions) << c.name;
    EXPECT_EQ(reports, c.reports) << c.name;
    Lines logins;
    for (const std::string& line : server.Commands())
      if (line.starts_with("USER") || line.starts_with("PASS")) logins.push_back(line);
    EXPECT_EQ(logins, c.logins) << c.name;
  }
}

TEST_F(FtpLoginTest, AnAnswerIsSentAgainToTheSameServerAndForgottenWhenRefused) {
  ASSERT_EQ(proxy.outcome, ProxyLaunchOutcome::kStarted);
  test::ScriptedFtpServer::Options options;
  options.users = {{"bob", "s3"}};
  options.files = {{"/a.txt", "a"}, {"/b.txt", "b"}};
  test::ScriptedFtpServer server(options);
  const std::string base = "ftp://127.0.0.1:" + std::to_string(server.port());
  answers = {Give("bob", "s3")};
  Load(base + "/a.txt");
  EXPECT_EQ(test::Presented().bytes, "a");
  // The next page of the server: no question, and the proxy's kept connection.
  Load(base + "/b.txt");
  EXPECT_EQ(test::Presented().bytes, "b");
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(server.Connections(), 2) << "the anonymous try, then bob's";

  // Another port of the same host knows nothing of it.
  test::ScriptedFtpServer other(options);
  const std::string other_base = "ftp://127.0.0.1:" + std::to_string(other.port());
  Load(other_base + "/a.txt");
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_TRUE(test::Presented().bytes.empty());

  // A kept answer the server no longer takes is forgotten and the user asked.
  FtpLogin_Remember(*FtpLogin_KeyOf(other_base + "/"), {"bob", "old"});
  answers = {Give("bob", "s3")};
  Load(other_base + "/b.txt");
  EXPECT_EQ(test::Presented().bytes, "b");
  EXPECT_EQ(questions.size(), 3u);
  EXPECT_EQ(FtpLogin_Recall(*FtpLogin_KeyOf(other_base + "/"))->password, "s3");
}

}  // namespace
}  // namespace kv
