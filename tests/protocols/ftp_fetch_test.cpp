// The FTP client as the proxy server runs it, against a scripted FTP server on
// 127.0.0.1: files and directory pages, the login and its fall-backs, what is
// refused before anything is sent, passive-mode replies, aborted transfers and
// the connections kept between requests.
#include "protocols/ftp_fetch.h"

#include <gtest/gtest.h>

#include "ipc/ipc_peer_thread.h"
#include "net/host_lookup.h"
#include "net/socket_table.h"
#include "protocols/basic_credentials.h"
#include "protocols/ftp_pool.h"
#include "protocols/ftp_server.h"
#include "protocols/recording_sink.h"
#include "support/test_loop.h"

namespace kv {
namespace {

using Outcome = test::FetchOutcome;

// Each test runs Ftp_Fetch as an async thread on the fixture's loop and clock, so time-driven
// behaviour such as the idle close can be stepped with clock.advance and RunUntilIdle.
class FtpFetchTest : public test::EngineTest {
 protected:
  FtpFetchTest() { Net_Bind(1, 0); }
  // Running fetch threads are killed first, then the kept connections are closed, then the network
  // binding and the host cache are cleared. Without this, no pool entry or cached lookup from one
  // test reaches the next.
  ~FtpFetchTest() override {
    Async_KillAll();
    FtpPool_CloseAll();
    Net_Unbind();
    HostCache_Clear();
  }

  Outcome Fetch(std::uint16_t port, std::string path, std::string userinfo = {},
                std::optional<std::string> authorization = std::nullopt) {
    Outcome outcome;
    FtpFetchInput input;
    input.method = "GET";
    input.host = "127.0.0.1";
    input.port = port;
    input.userinfo = std::move(userinfo);
    input.path = std::move(path);
    input.authorization = std::move(authorization);
    // The sink writes into the local outcome. The outcome outlives the thread because the loop is
    // pumped until no async thread is left before Fetch returns.
    Async_CreateThread(
        Ftp_Fetch, FtpFetch_New(std::move(input), std::make_unique<test::RecordingSink>(&outcome)),
        nullptr);
    // Both checks fail if a thread is still running, or if it ended without telling the sink it
    // was done.
    EXPECT_TRUE(test::PumpUntil(loop, [] { return !Async_AnyThreads(); }));
    EXPECT_TRUE(outcome.done);
    return outcome;
  }
};

// readme.txt has CRLF and a bare LF, 13 bytes in all. b.bin holds NUL, 0xFF and CRLF, so any text
// conversion would change it. /pub lists its names out of case order, so the page's sorting shows.
test::ScriptedFtpServer::Options Pub() {
  test::ScriptedFtpServer::Options o;
  o.files = {{"/pub/readme.txt", "hello\r\nworld\n"}, {"/pub/b.bin", std::string("\0\xff\r\n", 4)}};
  o.directories = {{"/pub", {"readme.txt", "B.bin", "dir"}}, {"/pub/dir", {}}};
  return o;
}

// The commands heard from `from` on.
std::vector<std::string> Since(test::ScriptedFtpServer& server, std::size_t from) {
  // from is clamped to the list's size, so a mark past the end gives an empty list instead of an
  // invalid iterator.
  std::vector<std::string> all = server.Commands();
  return std::vector<std::string>(all.begin() + static_cast<long>(std::min(from, all.size())),
                                  all.end());
}

using Lines = std::vector<std::string>;

TEST_F(FtpFetchTest, FilesDirectoriesMovesAndWhatIsMissing) {
  test::ScriptedFtpServer server(Pub());

  Outcome file = Fetch(server.port(), "/pub/readme.txt");
  // Content-Length 13 is the file's own size: "hello" 5 + CRLF 2 + "world" 5 + LF 1.
  EXPECT_EQ(file.answer, "HTTP/1.0 200 OK\r\nContent-Length: 13\r\n\r\nhello\r\nworld\n");
  EXPECT_EQ(file.status, 200);
  // An anonymous login is followed by PASV and then TYPE. RETR carries the full path, with no CWD
  // before it.
  EXPECT_EQ(server.Commands(),
            (Lines{"USER anonymous", "PASS WWWuser@", "PASV", "TYPE I", "RETR /pub/readme.txt"}));

  // Binary by default, every byte as it was; ";type=a" asks for ASCII and then
  // the server's size is not the size of what arrives.
  std::size_t mark = server.Commands().size();
  // The explicit 42 is needed because the answer contains a NUL. The header is 17 + 19 + 2 = 38
  // bytes and the body is 4.
  EXPECT_EQ(Fetch(server.port(), "/pub/b.bin").answer,
            std::string("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n\0\xff\r\n", 42));
  // In ASCII mode no Content-Length is sent at all.
  EXPECT_EQ(Fetch(server.port(), "/pub/readme.txt;type=a").answer,
            "HTTP/1.0 200 OK\r\n\r\nhello\r\nworld\n");
  // The second and third requests send no USER or PASS, which shows the logged-in connection was
  // kept and reused.
  EXPECT_EQ(Since(server, mark),
            (Lines{"PASV", "TYPE I", "RETR /pub/b.bin", "PASV", "TYPE A", "RETR /pub/readme.txt"}));

  // A directory: RETR fails, CWD and a fresh passive connection for its names.
  mark = server.Commands().size();
  // The first step is RETR /pub. When it fails, the listing is fetched with CWD and NLST over a
  // new PASV.
  Outcome dir = Fetch(server.port(), "/pub");
  EXPECT_EQ(dir.status, 200);
  EXPECT_EQ(Since(server, mark),
            (Lines{"PASV", "TYPE I", "RETR /pub", "CWD /pub", "PASV", "NLST"}));
  EXPECT_NE(dir.answer.find("Content-Type: text/html\r\n"), std::string::npos);
  std::string page = dir.answer.substr(dir.answer.find("\r\n\r\n") + 4);
  // /pub sits at the top, so the up link is "pub/../" with the text "Up to /". The names are
  // sorted without regard to case, and each link is relative to the directory's last segment.
  EXPECT_EQ(page,
            "<HTML><HEAD><TITLE>pub directory</TITLE></HEAD>\n<BODY>\n"
            "<H1>pub</H1><A HREF=\"pub/../\" NAME=\"\">Up to /</A><DIR>"
            "<LI><A HREF=\"pub/B.bin\">B.bin</A>\n"
            "<LI><A HREF=\"pub/dir\">dir</A>\n"
            "<LI><A HREF=\"pub/readme.txt\">readme.txt</A>\n"
            "</DIR></BODY></HTML>\n");

  // A trailing slash gets a 301 to the same path without it, with an empty body and no FTP
  // commands needed.
  EXPECT_EQ(Fetch(server.port(), "/pub/dir/").answer,
            "HTTP/1.0 301 Moved Permanently\r\nLocation: /pub/dir\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(Fetch(server.port(), "/pub;type=d").status, 200);
  // A path that is neither a file nor a directory gets a 404 answer.
  Outcome missing = Fetch(server.port(), "/nothing");
  EXPECT_EQ(missing.status, 404);
  EXPECT_TRUE(missing.answer.starts_with("HTTP/1.0 404 Not Found\r\n"));
}

// login_field is the FTP-Login header value a 401 carries. commands is the login's share of what
// the server hears.
TEST_F(FtpFetchTest, LoginsAndTheirFallBacks) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> users;
    std::string userinfo;
    std::optional<std::string> authorization;
    int status;
    const char* login_field;  // of a 401
    Lines commands;           // the login's
  };
  const Case cases[] = {
      {"user and password", {{"bob", "s3"}}, "bob:s3", {}, 200, "", {"USER bob", "PASS s3"}},
      {"a wrong password", {{"bob", "s3"}}, "bob:no", {}, 401, "refused", {"USER bob", "PASS no"}},
      {"a user without a password", {{"bob", "s3"}}, "bob", {}, 401, "password", {"USER bob"}},
      {"an unknown user", {{"bob", "s3"}}, "eve:x", {}, 401, "refused", {"USER eve"}},
      {"anonymous refused, then ftp",
       {{"ftp", ""}},
       "",
       {},
       200,
       "",
       {"USER anonymous", "USER ftp", "PASS WWWuser@"}},
      {"anonymous and ftp refused",
       {{"bob", "s3"}},
       "",
       {},
       401,
       "refused",
       {"USER anonymous", "USER ftp"}},
      {"the browser's login answer",
       {{"bob", "s3"}},
       "",
       Basic_Encode("bob", "s3"),
       200,
       "",
       {"USER bob", "PASS s3"}},
      {"a refused answer has no fall-back",
       {{"ftp", ""}},
       "",
       Basic_Encode("bob", "x"),
       401,
       "refused",
       {"USER bob"}},
  };
  // Each case has a fresh server with its own user table and port.
  for (const Case& c : cases) {
    test::ScriptedFtpServer::Options options = Pub();
    options.users = c.users;
    test::ScriptedFtpServer server(options);
    Outcome got = Fetch(server.port(), "/pub/readme.txt", c.userinfo, c.authorization);
    EXPECT_EQ(got.status, c.status) << c.name;
    Lines heard = server.Commands();
    // On success the trailing transfer commands are cut off. On failure one extra line is kept, so
    // any command sent after the expected login lines makes the comparison fail.
    heard.resize(std::min(heard.size(), c.commands.size() + (c.status == 200 ? 0 : 1)));
    EXPECT_EQ(heard, c.commands) << c.name;
    if (c.status == 401) {
      EXPECT_NE(got.answer.find("WWW-Authenticate: Basic realm=\"127.0.0.1:" +
                                std::to_string(server.port()) + "\"\r\n"),
                std::string::npos)
          << c.name;
      EXPECT_NE(got.answer.find(std::string("FTP-Login: ") + c.login_field + "\r\n"),
                std::string::npos)
          << c.name;
    }
    // Closes this case's kept connection before its server goes out of scope at the end of the
    // iteration.
    FtpPool_CloseAll();
  }
}

// The percent-encoded CR LF or NUL would, once decoded, end an FTP command line early and smuggle
// in a second one such as DELE. Each case must get a 400.
TEST_F(FtpFetchTest, LineEndsAndNulBytesAreRefusedBeforeAnythingIsSent) {
  test::ScriptedFtpServer server(Pub());
  struct Case {
    const char* name;
    const char* path;
    const char* userinfo;
    std::optional<std::string> authorization;
  };
  const Case cases[] = {
      {"path", "/pub/x%0D%0ADELE%20readme.txt", "", {}},
      {"path NUL", "/pub/x%00", "", {}},
      {"user", "/pub/readme.txt", "bob%0D%0ADELE%20x:pw", {}},
      {"password", "/pub/readme.txt", "bob:pw%0ADELE%20x", {}},
      {"login answer", "/pub/readme.txt", "", Basic_Encode("bob", "pw\r\nDELE x")},
  };
  for (const Case& c : cases) {
    Outcome got = Fetch(server.port(), c.path, c.userinfo, c.authorization);
    EXPECT_EQ(got.status, 400) << c.name;
  }
  // Zero connections shows each refusal happens before connecting, not only before sending.
  EXPECT_EQ(server.Connections(), 0);
  EXPECT_TRUE(server.Commands().empty());
}

TEST_F(FtpFetchTest, OnlyThePortOfAPassiveReplyIsUsedAndItsNumbersAreChecked) {
  struct Case {
    const char* name;
    const char* address;
    std::optional<std::string> reply;
    std::optional<ProxyEnd> failure;
  };
  // The first case keeps the default reply but announces another address. The fetch still
  // succeeds, so the data connection goes to the control connection's host. In the other cases,
  // 300, 256 and a port of 0*256+0 are rejected.
  const Case cases[] = {
      {"another address is ignored", "10,9,8,7", {}, std::nullopt},
      {"a number past 255", "127,0,0,1", "227 Entering Passive Mode (127,0,0,1,300,1).",
       ProxyEnd::kMalformed},
      {"an address number past 255", "127,0,0,1", "227 Entering Passive Mode (127,0,0,256,4,1).",
       ProxyEnd::kMalformed},
      {"port 0", "127,0,0,1", "227 Entering Passive Mode (127,0,0,1,0,0).", ProxyEnd::kMalformed},
      {"no passive mode", "127,0,0,1", "502 PASV not implemented.", ProxyEnd::kNoPassiveMode},
  };
  for (const Case& c : cases) {
    test::ScriptedFtpServer::Options options = Pub();
    options.passive_address = c.address;
    options.passive_reply = c.reply;
    test::ScriptedFtpServer server(options);
    Outcome got = Fetch(server.port(), "/pub/readme.txt");
    EXPECT_EQ(got.failure, c.failure) << c.name;
    if (!c.failure) {
      EXPECT_TRUE(got.answer.ends_with("hello\r\nworld\n")) << c.name;
    } else {
      // After a rejected passive reply the last command heard is PASV, so neither TYPE nor RETR
      // was sent.
      EXPECT_EQ(server.Commands().back(), "PASV") << c.name << ": nothing after the reply";
      EXPECT_TRUE(got.answer.empty()) << c.name;
    }
    FtpPool_CloseAll();
  }
}

TEST_F(FtpFetchTest, AnAbortedTransferFailsEvenWithAllItsBytesAndIsNotKept) {
  test::ScriptedFtpServer::Options options = Pub();
  options.abort_transfers = true;
  test::ScriptedFtpServer server(options);
  Outcome got = Fetch(server.port(), "/pub/readme.txt");
  // The answer runs a block behind the data, so the browser never holds every byte
  // it was promised before the completion reply has been read.
  EXPECT_EQ(got.answer, "HTTP/1.0 200 OK\r\nContent-Length: 13\r\n\r\n");
  // All 13 bytes arrived, yet the fetch ends as kClosed with no status, because the server's
  // completion reply reported the transfer as aborted.
  EXPECT_EQ(got.failure, ProxyEnd::kClosed);
  EXPECT_EQ(got.status, 0);
  // A connection whose transfer was aborted is not kept in the pool.
  EXPECT_EQ(FtpPool_Size(), 0u);
  // A listing whose transfer is aborted is no page.
  Outcome dir = Fetch(server.port(), "/pub");
  EXPECT_EQ(dir.failure, ProxyEnd::kClosed);
  EXPECT_TRUE(dir.answer.empty());
}

TEST_F(FtpFetchTest, AKeptConnectionServesTheSameServerPortAndUserOnly) {
  test::ScriptedFtpServer server(Pub());
  test::ScriptedFtpServer other(Pub());
  EXPECT_EQ(Fetch(server.port(), "/pub/readme.txt").status, 200);
  std::size_t mark = server.Commands().size();
  // The next request starts with PASV and reads its own replies, not the last one's.
  Outcome second = Fetch(server.port(), "/pub/b.bin");
  EXPECT_EQ(second.answer,
            std::string("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n\0\xff\r\n", 42));
  // On the kept connection the second request begins with PASV. It must not mistake the first
  // request's leftover replies for its own.
  EXPECT_EQ(Since(server, mark), (Lines{"PASV", "TYPE I", "RETR /pub/b.bin"}));
  // The second fetch reused the first connection, so the server has seen only one.
  EXPECT_EQ(server.Connections(), 1);

  // Another port of the same host is another server.
  EXPECT_EQ(Fetch(other.port(), "/pub/readme.txt").status, 200);
  // The pool is keyed by port as well as host, so the other server gets a connection and an
  // anonymous login of its own.
  EXPECT_EQ(other.Connections(), 1);
  EXPECT_EQ(other.Commands().front(), "USER anonymous");

  // Another user logs in on a connection of its own.
  test::ScriptedFtpServer::Options with_bob = Pub();
  with_bob.users["bob"] = "s3";
  test::ScriptedFtpServer third(with_bob);
  // The anonymous fetch opens one connection and bob's opens a second. Bob's second fetch and the
  // Basic-answer fetch both reuse bob's, for two in total.
  EXPECT_EQ(Fetch(third.port(), "/pub/readme.txt").status, 200);
  EXPECT_EQ(Fetch(third.port(), "/pub/readme.txt", "bob:s3").status, 200);
  EXPECT_EQ(Fetch(third.port(), "/pub/b.bin", "bob:s3").status, 200);
  EXPECT_EQ(Fetch(third.port(), "/pub/b.bin", {}, Basic_Encode("bob", "s3")).status, 200);
  EXPECT_EQ(third.Connections(), 2);
  // A request with another password does not get bob's connection.
  EXPECT_EQ(Fetch(third.port(), "/pub/readme.txt", "bob:guess").status, 401);
  // The wrong password gets a third connection and is refused, so bob's kept connection was never
  // offered to it.
  EXPECT_EQ(third.Connections(), 3);

  // Kept connections close after a minute without use.
  EXPECT_GT(FtpPool_Size(), 0u);
  // Moving the fixture clock by kFtpIdleClose and running idle work fires the idle close for every
  // kept connection.
  clock.advance(kFtpIdleClose);
  RunUntilIdle();
  EXPECT_EQ(FtpPool_Size(), 0u);
}

TEST_F(FtpFetchTest, AKeptConnectionTheServerClosedIsReplacedQuietly) {
  test::ScriptedFtpServer server(Pub());
  EXPECT_EQ(Fetch(server.port(), "/pub/readme.txt").status, 200);
  // The pool still holds the connection, but the server has closed it.
  server.DropConnections();
  Outcome again = Fetch(server.port(), "/pub/readme.txt");
  // The dead connection is replaced without any failure reaching the answer.
  EXPECT_EQ(again.status, 200);
  EXPECT_TRUE(again.answer.ends_with("hello\r\nworld\n"));
  // Two connections: the dropped one and its replacement.
  EXPECT_EQ(server.Connections(), 2);
}

}  // namespace
}  // namespace kv
