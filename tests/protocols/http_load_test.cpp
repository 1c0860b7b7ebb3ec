// The HTTP client against a scripted server on 127.0.0.1: what each kind of
// response becomes, what the server hears, and a load stopped half-way.
#include <gtest/gtest.h>

#include "core/wait_table.h"
#include "net/direct_sockets.h"
#include "protocols/http_fixture.h"
#include "protocols/scripted_server.h"

namespace kv {
namespace {

using test::Presented;
using test::PresentedType;
using test::ScriptedServer;

class HttpLoadTest : public test::HttpTest {};

TEST_F(HttpLoadTest, StatusTable) {
  const std::string big(20000, 'x');
  const std::string bare_big = "<p>" + std::string(70000, 'y');
  struct Case {
    const char* name;
    ScriptedServer::Answer answer;
    int result;
    const char* document;  // null: no stream was made
    std::vector<std::string> reports = {};
    std::string current = {};  // empty: unchanged
    const char* type = nullptr;
    bool aborted = false;
  } cases[] = {
      {"200 with a length",
       "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5\r\n\r\nhello",
       kLoadHandled,
       "hello",
       {},
       "",
       "text/html"},
      {"lower-case status line, text gets the program's line ends",
       "http/1.0 200 ok\r\nContent-Type: Text/Plain; charset=x\r\n\r\na\r\nb\n",
       kLoadHandled,
       "a\rb\r",
       {},
       "",
       "text/plain"},
      {"a body in many pieces",
       ScriptedServer::Answer({"HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\n\r\n",
                               big.substr(0, 7000), big.substr(7000)}),
       kLoadHandled,
       big.c_str(),
       {},
       "",
       "image/gif"},
      {"bytes past the length are not delivered",
       "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\nContent-Length: 3\r\n\r\nabcdef",
       kLoadHandled, "abc"},
      {"a non-numeric length is unknown",
       "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\nContent-Length: 5x\r\n\r\nhello",
       kLoadHandled, "hello"},
      {"a negative length is unknown",
       "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\nContent-Length: -5\r\n\r\nhello",
       kLoadHandled, "hello"},
      {"a body that ends before its length fails and says why",
       "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\nContent-Length: 10\r\n\r\nhello",
       kLoadFailedReported,
       "hello",
       {"10: |"},
       "",
       nullptr,
       true},
      {"204 leaves the document alone",
       "HTTP/1.0 204 No Content\r\n\r\nignored",
       kLoadHandled,
       nullptr,
       {"33: {base}/a/doc.html|"}},
      {"301 with Location",
       "HTTP/1.0 301 Moved\r\nLocation: http://other.example/new#top\r\n\r\n",
       kLoadMoved,
       nullptr,
       {},
       "http://other.example/new"},
      {"a relative Location, kept whole",
       "HTTP/1.0 302 Found\r\nLocation: ../b/c?x=1;y=2\r\n\r\n",
       kLoadMoved,
       nullptr,
       {},
       "{base}/b/c?x=1;y=2"},
      {"301 without Location shows its body",
       "HTTP/1.0 301 Moved\r\nContent-Type: text/html\r\n\r\n<p>moved", kLoadHandled, "<p>moved"},
      {"a Location to a local file is not followed",
       "HTTP/1.0 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Type: text/html\r\n\r\nx",
       kLoadHandled, "x"},
      {"400",
       "HTTP/1.0 400 Bad Request\r\n\r\nbody",
       kLoadHandled,
       nullptr,
       {"29: {base}/a/doc.html|"}},
      {"401 with no module for it shows its body after the message",
       "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=x\r\n\r\nno entry",
       kLoadHandled,
       "no entry",
       {"49: Authentication is required for this document.  |The server did not specify a "
        "supported authentication method."}},
      {"402",
       "HTTP/1.0 402 Payment Required\r\n\r\npay",
       kLoadHandled,
       "pay",
       {"49: Payment is required for this document.  |The server did not specify a supported "
        "payment method."}},
      {"403",
       "HTTP/1.0 403 Forbidden\r\n\r\nbody",
       kLoadHandled,
       nullptr,
       {"31: {base}/a/doc.html|"}},
      {"404",
       "HTTP/1.0 404 Not Found\r\n\r\nbody",
       kLoadHandled,
       nullptr,
       {"32: {base}/a/doc.html|"}},
      {"another 4xx",
       "HTTP/1.0 418 Teapot\r\n\r\nbody",
       kLoadHandled,
       nullptr,
       {"27: {base}/a/doc.html|"}},
      {"500", "HTTP/1.0 500 Oops\r\n\r\nbody", kLoadHandled, nullptr, {"34: {base}/a/doc.html|"}},
      {"an HTTP/0.9 reply of text is HTML",
       "<title>bare</title>",
       kLoadHandled,
       "<title>bare</title>",
       {},
       "",
       "text/html"},
      {"no reply at all", "", -1, nullptr},
      {"two lengths that disagree are not understood",
       "HTTP/1.0 200 OK\r\nContent-Length: 3\r\nContent-Length: 5\r\n\r\nhello",
       kLoadFailedReported,
       nullptr,
       {"27: {base}/a/doc.html|"}},
      {"the same length twice is one length",
       "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\nContent-Length: 5\r\n"
       "Content-Length: 5\r\n\r\nhello",
       kLoadHandled, "hello"},
      {"a bare answer larger than a header block is a document",
       bare_big,
       kLoadHandled,
       bare_big.c_str(),
       {},
       "",
       "text/html"},
  };
  for (Case& c : cases) {
    Presented() = test::Recording();
    PresentedType().clear();
    reports.clear();
    ScriptedServer server({c.answer});
    const std::string base = server.Base();
    auto fill = [&base](std::string s) {
      for (std::size_t at; (at = s.find("{base}")) != std::string::npos;)
        s.replace(at, 6, base);
      return s;
    };
    EXPECT_EQ(Run(base + "/a/doc.html"), c.result) << c.name;
    if (c.document) {
      EXPECT_EQ(Presented().bytes, c.document) << c.name;
      EXPECT_EQ(Presented().finished, c.aborted ? 0 : 1) << c.name;
      EXPECT_EQ(Presented().aborted, c.aborted ? 1 : 0) << c.name;
    } else {
      EXPECT_TRUE(PresentedType().empty()) << c.name << ": no stream expected";
    }
    if (c.type) {
      EXPECT_EQ(PresentedType(), c.type) << c.name;
    }
    std::vector<std::string> expected;
    for (const std::string& r : c.reports)
      expected.push_back(fill(r));
    EXPECT_EQ(reports, expected) << c.name;
    EXPECT_EQ(url->current, c.current.empty() ? base + "/a/doc.html" : fill(c.current)) << c.name;
    EXPECT_EQ(request->content_length, 0) << c.name << ": reset at the end";
    EXPECT_EQ(DirectSockets_OpenCount(), 0) << c.name;
  }
}

TEST_F(HttpLoadTest, BareDocumentsAndUntypedBodiesAreTypedByTheirName) {
  struct Case {
    const char* name;
    const char* path;
    std::string answer;
    const char* type;
  } cases[] = {
      {"an .html name", "/bare.html", "just text", "text/html"},
      {"an unknown suffix and 7-bit text", "/bare.xyz", "just text", "text/html"},
      {"an unknown suffix and high bytes", "/bare.xyz", "\x89PNG\x80\x81",
       "application/octet-stream"},
      {"no suffix", "/dir/", "just text", "text/plain"},
      {"a query is no part of the name", "/pic.gif?size=2", "GIF89a", "image/gif"},
      {"headers without a type", "/pic.gif", "HTTP/1.0 200 OK\r\n\r\nGIF89a", "image/gif"},
  };
  for (const Case& c : cases) {
    PresentedType().clear();
    ScriptedServer server({c.answer});
    EXPECT_EQ(Run(server.Base() + c.path), kLoadHandled) << c.name;
    EXPECT_EQ(PresentedType(), c.type) << c.name;
  }
}

TEST_F(HttpLoadTest, APostIsHeardWithItsLengthAndItsDataFollowedByALineEnd) {
  ScriptedServer server({"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nthanks"});
  EXPECT_EQ(Run(server.Base() + "/cgi-bin/f?x",
                [](LoadRequest& r) {
                  r.method = kMethodPost;
                  r.post_data = "a=1";
                  r.post_type = Format_Atom(kFormPostType);
                  r.referer = "http://user:pw@h.example/form.html";
                }),
            kLoadHandled);
  std::vector<std::string> heard = server.Requests(1);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].starts_with("POST /cgi-bin/f?x HTTP/1.0\r\nAccept: */*; q=0.300\r\n"))
      << heard[0];
  EXPECT_NE(heard[0].find("\r\nReferer: http://h.example/form.html\r\n"), std::string::npos);
  EXPECT_TRUE(heard[0].ends_with(
      "\r\nContent-type: application/x-www-form-urlencoded\r\nContent-length: 3\r\n\r\na=1\r\n"))
      << heard[0];
}

TEST_F(HttpLoadTest, NoServerToConnectToFailsTheLoad) {
  std::string base;
  {
    ScriptedServer gone({});
    base = gone.Base();
  }
  EXPECT_EQ(Run(base + "/x"), kLoadNetworkFailure);
  EXPECT_TRUE(PresentedType().empty());
  EXPECT_EQ(DirectSockets_OpenCount(), 0);
}

TEST_F(HttpLoadTest, StoppingALoadHalfWayAbortsItsStreamAndClosesTheConnection) {
  ScriptedServer server({ScriptedServer::Answer(
      {"HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\nContent-Length: 100\r\n\r\nfirst"}, true)});
  AsyncThread* load = Start(server.Base() + "/slow.gif");
  PumpUntil([] { return Presented().bytes == "first"; });
  Async_DestroyThread(load);
  EXPECT_EQ(result, kLoadNetworkFailure);
  EXPECT_EQ(Presented().aborted, 1);
  EXPECT_EQ(Presented().abort_code, kStreamAbortThread);
  EXPECT_EQ(DirectSockets_OpenCount(), 0);
  for (const auto& slot : Wait_Table())
    EXPECT_EQ(slot.socket, -1);
  EXPECT_EQ(server.Requests(1).size(), 1u) << "the server saw the connection end";
}

}  // namespace
}  // namespace kv
