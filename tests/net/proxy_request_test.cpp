// The proxy server's view of the browser's request: assembling the poked bytes,
// splitting the absolute URL, and the request sent upstream.
#include <gtest/gtest.h>

#include "http_request.h"

namespace kv::proxy {
namespace {

// Feeds `bytes` whole and one byte at a time; both must end the same way.
RequestAssembler::State FeedBothWays(std::string_view bytes, ProxyRequest* out = nullptr,
                                     RequestError* error = nullptr) {
  RequestAssembler whole;
  RequestAssembler::State a = whole.Feed(bytes);
  RequestAssembler bytewise;
  RequestAssembler::State b = RequestAssembler::State::kIncomplete;
  for (char c : bytes)
    b = bytewise.Feed(std::string_view(&c, 1));
  EXPECT_EQ(a, b) << bytes;
  if (a == RequestAssembler::State::kComplete) {
    EXPECT_EQ(whole.request().body, bytewise.request().body);
    EXPECT_EQ(whole.request().headers, bytewise.request().headers);
  }
  if (out) *out = whole.request();
  if (error) *error = whole.error();
  return a;
}

TEST(ProxyUrlTest, AbsoluteUrlsSplitIntoWhereToConnectAndWhatToAsk) {
  struct Case {
    const char* url;
    const char* host;
    int port;
    const char* path;
  } cases[] = {
      {"http://example.com/a/b?q=1#frag", "example.com", 80, "/a/b?q=1"},
      {"http://Example.COM:8080", "Example.COM", 8080, "/"},
      {"HTTP://127.0.0.1:3/x", "127.0.0.1", 3, "/x"},
      {"http://user:secret@host/p", "host", 80, "/p"},
      {"http://host?only=query", "host", 80, "/?only=query"},
      {"http://host:/", "host", 80, "/"},
      // An IPv6 literal keeps its brackets: the look-up and the Host header take it so.
      {"http://[::1]:8080/x", "[::1]", 8080, "/x"},
      {"http://u@[2001:DB8::1]", "[2001:DB8::1]", 80, "/"},
      {"http://[::ffff:10.0.0.1]:81/", "[::ffff:10.0.0.1]", 81, "/"},
  };
  for (const auto& c : cases) {
    auto t = ParseTargetUrl(c.url);
    ASSERT_TRUE(t) << c.url;
    EXPECT_EQ(t->scheme, "http") << c.url;
    EXPECT_EQ(t->host, c.host) << c.url;
    EXPECT_EQ(t->port, c.port) << c.url;
    EXPECT_EQ(t->path, c.path) << c.url;
  }
  for (const char* bad :
       {"example.com/x", "http:/x", "http:///x", "http://host:0/", "http://host:65536/",
        "http://host:8o/", "http://a b/", "://host/", "http://[::1/", "http://[::1]x/",
        "http://[host]/", "http://[]/", "http://[::1]:0/", "http://::1/"}) {
    EXPECT_FALSE(ParseTargetUrl(bad)) << bad;
  }
  EXPECT_EQ(ParseTargetUrl("ftp://ftp.example.com/pub")->scheme, "ftp");
  // The user name and password stay as written, for an FTP login only.
  EXPECT_EQ(ParseTargetUrl("ftp://bob:p%40ss@h/pub")->userinfo, "bob:p%40ss");
  EXPECT_EQ(ParseTargetUrl("ftp://h/pub")->userinfo, "");
}

TEST(ProxyRequestTest, ARequestIsCompleteWithItsHeadAndItsBody) {
  ProxyRequest r;
  EXPECT_EQ(FeedBothWays("GET http://h/ HTTP/1.0\r\nAccept: */*\r\n\r\n", &r),
            RequestAssembler::State::kComplete);
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.target.host, "h");
  EXPECT_EQ(r.version, "HTTP/1.0");
  EXPECT_TRUE(r.body.empty());

  std::string post =
      "POST http://h:81/form HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Content-Length: 7\r\n\r\na=1&b=2";
  EXPECT_EQ(FeedBothWays(post, &r), RequestAssembler::State::kComplete);
  EXPECT_EQ(r.body, "a=1&b=2");
  EXPECT_EQ(FeedBothWays(post.substr(0, post.size() - 1)), RequestAssembler::State::kIncomplete);
  // Bare line feeds are lines too; bytes beyond the body are dropped.
  EXPECT_EQ(FeedBothWays("GET http://h/ HTTP/1.0\nContent-Length: 2\n\nokEXTRA", &r),
            RequestAssembler::State::kComplete);
  EXPECT_EQ(r.body, "ok");
}

TEST(ProxyRequestTest, BadRequestsAreRefusedWithAStatus) {
  struct Case {
    const char* name;
    std::string bytes;
    int status;
  } cases[] = {
      {"no URL", "GET\r\n\r\n", 400},
      {"relative URL", "GET /index.html HTTP/1.0\r\n\r\n", 400},
      {"space in the method", "G T http://h/ HTTP/1.0\r\n\r\n", 400},
      {"header without a colon", "GET http://h/ HTTP/1.0\r\nBroken\r\n\r\n", 400},
      {"two different lengths",
       "POST http://h/ HTTP/1.0\r\nContent-Length: 1\r\n"
       "Content-Length: 2\r\n\r\nab",
       400},
      {"length not a number", "POST http://h/ HTTP/1.0\r\nContent-Length: -5\r\n\r\n", 400},
      {"body too large", "POST http://h/ HTTP/1.0\r\nContent-Length: 99999999999\r\n\r\n", 413},
      {"a scheme not served", "GET news://h/pub HTTP/1.0\r\n\r\n", 501},
      {"a carriage return inside a value", "GET http://h/ HTTP/1.0\r\nX: a\rb\r\n\r\n", 400},
  };
  for (const auto& c : cases) {
    RequestError error{0, {}};
    EXPECT_EQ(FeedBothWays(c.bytes, nullptr, &error), RequestAssembler::State::kFailed) << c.name;
    EXPECT_EQ(error.status, c.status) << c.name;
    EXPECT_FALSE(error.reason.empty()) << c.name;
  }
  RequestAssembler endless;
  EXPECT_EQ(endless.Feed("GET http://h/ HTTP/1.0\r\nX: " + std::string(kMaxRequestHead, 'x')),
            RequestAssembler::State::kFailed);
}

TEST(ProxyRequestTest, TheUpstreamRequestIsHttp10WithAHostAndNothingForTheProxy) {
  RequestAssembler a;
  ASSERT_EQ(a.Feed("POST http://user:pw@Example.com:8080/cgi?x=1 HTTP/1.0\r\n"
                   "Host: wrong.example\r\n"
                   "User-Agent: Kestravon/1.0\r\n"
                   "Proxy-Authorization: Basic c2VjcmV0\r\n"
                   "Connection: keep-alive, X-Private\r\n"
                   "X-Private: drop me\r\n"
                   "Keep-Alive: 300\r\n"
                   "Content-Length: 3\r\n"
                   "\r\nabc"),
            RequestAssembler::State::kComplete);
  EXPECT_EQ(BuildUpstreamRequest(a.request()),
            "POST /cgi?x=1 HTTP/1.0\r\n"
            "Host: Example.com:8080\r\n"
            "User-Agent: Kestravon/1.0\r\n"
            "Content-Length: 3\r\n"
            "Connection: close\r\n"
            "\r\nabc");
  EXPECT_EQ(LoggableUrl(a.request().target), "http://Example.com:8080/cgi");

  // The Host header of an IPv6 literal carries its brackets, and the port after them.
  for (const auto& [url, host] : {std::pair{"http://[::1]:8080/", "Host: [::1]:8080\r\n"},
                                  std::pair{"http://[::1]/", "Host: [::1]\r\n"}}) {
    RequestAssembler v6;
    ASSERT_EQ(v6.Feed(std::string("GET ") + url + " HTTP/1.0\r\n\r\n"),
              RequestAssembler::State::kComplete)
        << url;
    EXPECT_NE(BuildUpstreamRequest(v6.request()).find(host), std::string::npos) << url;
  }
}

}  // namespace
}  // namespace kv::proxy
