// The Gopher client as the proxy server runs it, against a scripted Gopher server
// on 127.0.0.1: the line each address sends, the answer's type, the pages, what is
// refused before anything is sent, and no socket left open at any end.
#include "protocols/gopher_fetch.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include "ipc/ipc_peer_thread.h"
#include "net/host_lookup.h"
#include "net/socket_table.h"
#include "protocols/gopher_server.h"
#include "protocols/recording_sink.h"
#include "support/test_loop.h"

namespace kv {
namespace {

using Outcome = test::FetchOutcome;

class GopherFetchTest : public test::EngineTest {
 protected:
  GopherFetchTest() { Net_Bind(1, 0); }
  // Teardown runs in the reverse order of setup: leftover async threads first, then Net_Unbind,
  // then the host cache, so no test sees another's state.
  ~GopherFetchTest() override {
    Async_KillAll();
    Net_Unbind();
    HostCache_Clear();
  }

  Outcome Fetch(std::uint16_t port, std::string path) {
    Outcome outcome;
    GopherFetchInput input;
    input.method = "GET";
    input.host = "127.0.0.1";
    input.port = port;
    input.path = std::move(path);
    input.url = "gopher://127.0.0.1:" + std::to_string(port) + input.path;
    Async_CreateThread(
        Gopher_Fetch,
        GopherFetch_New(std::move(input), std::make_unique<test::RecordingSink>(&outcome)),
        nullptr);
    EXPECT_TRUE(test::PumpUntil(loop, [] { return !Async_AnyThreads(); }));
    EXPECT_TRUE(outcome.done);
    return outcome;
  }
};

// Counts entries of /proc/self/fd, including ".", ".." and the descriptor opendir holds, so only
// the difference between two calls means anything.
int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir))
      ++count;
    ::closedir(dir);
  }
  return count;
}

// A path "/T/selector" picks type T, and the line sent is the unescaped selector. Type 7 adds a
// tab and the words with '+' as space; type 2 sends "query " and the words. A root path sends an
// empty line.
TEST_F(GopherFetchTest, EachAddressSendsItsLineAndGetsItsType) {
  test::ScriptedGopherServer server({
      {"", "iHello\tfake\t(NULL)\t0\r\n1Docs\t/docs\t127.0.0.1\t70\r\n.\r\n"},
      {"/readme.txt", "Just text.\r\n.\r\n"},
      {"/pic.gif", "GIF89a..."},
      {"/file.zip", "PK"},
      {"/find\ta b&c", "0Found\t/found\th\t70\r\n.\r\n"},
      {"query a b", "-200:1:name: A B\r\n200:Ok.\r\n"},
  });
  struct Case {
    const char* path;
    const char* line;
    const char* type;  // the Content-Type field, "" for none
    const char* body_part;
  };
  const Case cases[] = {
      {"/", "", "text/html", "<LI>        Hello\n"},
      {"/0/readme.txt", "/readme.txt", "text/plain", "Just text.\r\n.\r\n"},
      {"/I/pic.gif", "/pic.gif", "image/gif", "GIF89a..."},
      {"/9/file.zip", "/file.zip", "", "PK"},
      {"/7/find?a+b%26c", "/find\ta b&c", "text/html", "//h:70/0/found"},
      {"/2/ph?a+b", "query a b", "text/html", "<H2>name: A B</H2>"},
  };
  for (const Case& c : cases) {
    Outcome got = Fetch(server.port(), c.path);
    EXPECT_EQ(got.status, 200) << c.path;
    // back() is this fetch's line, because each fetch opens one connection and the server records
    // the line before it replies.
    EXPECT_EQ(server.Lines().back(), c.line) << c.path;
    // Keeps the head up to the CR LF that ends its last field, so Content-Type is looked for only
    // among the header fields.
    std::string head = got.answer.substr(0, got.answer.find("\r\n\r\n") + 2);
    if (*c.type) {
      EXPECT_NE(head.find(std::string("Content-Type: ") + c.type + "\r\n"), std::string::npos)
          << c.path << ": " << head;
    } else {
      EXPECT_EQ(head.find("Content-Type"), std::string::npos) << c.path;
    }
    EXPECT_NE(got.Body().find(c.body_part), std::string::npos) << c.path << ": " << got.Body();
  }
}

// Types 7 and 2 without words get a page asking for them instead of a request. A CR LF or NUL in
// the selector or words must give 400, and a connection count of 0 shows the refusal came before
// connecting.
TEST_F(GopherFetchTest, SearchesWithoutWordsAskForThemAndSmugglingIsRefused) {
  test::ScriptedGopherServer server(std::map<std::string, std::string>{});
  Outcome search = Fetch(server.port(), "/7/find");
  EXPECT_NE(search.Body().find("<ISINDEX>"), std::string::npos);
  EXPECT_NE(search.Body().find("<TITLE>gopher://127.0.0.1:" + std::to_string(server.port()) +
                               "/7/find index</TITLE>"),
            std::string::npos);
  EXPECT_NE(Fetch(server.port(), "/2/ph").Body().find("CSO database"), std::string::npos);
  for (const char* path : {"/1/x%0D%0AMAIL%20FROM:x", "/7/find?a%0D%0Ab", "/0/a%00"})
    EXPECT_EQ(Fetch(server.port(), path).status, 400) << path;
  EXPECT_EQ(server.Connections(), 0) << "nothing reached the server";
}

// The server's scope ends before the second count, so its listener must be closed too for the
// counts to match. Port 1 is expected to have no listener.
TEST_F(GopherFetchTest, EveryEndClosesTheConnection) {
  const int before = OpenDescriptors();
  {
    // A port nobody listens on, a server that closes at once, and a whole answer.
    test::ScriptedGopherServer server(std::map<std::string, std::string>{{"/x", "text"}});
    Outcome refused = Fetch(1, "/0/x");
    EXPECT_EQ(refused.failure, ProxyEnd::kCannotConnect);
    // "/0/nothing" has no scripted reply, so the server closes without writing, and the fetch
    // still reports 200 with an empty body.
    Outcome empty = Fetch(server.port(), "/0/nothing");
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.Body(), "");
    EXPECT_EQ(Fetch(server.port(), "/0/x").Body(), "text");
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace kv
