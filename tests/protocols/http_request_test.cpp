// The request as it goes on the wire: golden bytes for each form of request, and
// the rules that keep outside text from changing what is sent.
#include "protocols/http_request.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include "access/load_request.h"

namespace kv {
namespace {

constexpr std::string_view kProxy = "http://proxy-server.invalid:80/";

std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

const std::string kPresentAccepts =
    Lines({"Accept: */*; q=0.300", "Accept: audio/x-aiff", "Accept: audio/basic",
           "Accept: image/jpeg", "Accept: image/gif", "Accept: text/plain", "Accept: text/html"});
const std::string kUserAgent = "User-Agent: KESTRAVON/1.0001 Win32 /9\r\n";

// Built, made ready to send and written out, as the client does it.
std::string Wire(const HttpRequestInput& input) {
  std::optional<HttpMessage> m = BuildHttpRequest(input);
  if (!m) return "(not built)";
  Http_SetPostBody(*m, input.method, input.post_data);
  return SerializeHttpMessage(*m).value_or("(refused)");
}

class HttpRequestTest : public ::testing::Test {
 protected:
  HttpRequestTest() : request(LoadRequest_New()) {}
  // A GET of `url` with the built-in converters.
  HttpRequestInput Input(std::string_view url, bool via_proxy) {
    HttpRequestInput in;
    in.url = url;
    in.via_proxy = via_proxy;
    in.proxy = kProxy;
    in.converters = &request->converters;
    return in;
  }
  std::unique_ptr<LoadRequest> request;
};

TEST_F(HttpRequestTest, GoldenRequestBytesUnderADecimalCommaLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  std::string saved = old ? old : "C";
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
      << "the de_DE.UTF-8 locale is missing: run scripts/setup.sh";

  struct Case {
    const char* name;
    std::string url;
    bool via_proxy;
    std::function<void(HttpRequestInput&)> tweak;
    std::string expected;
    std::string server;
  } cases[] = {
      {"proxy form with a referer", "http://h.example/a/b.html", true,
       [](HttpRequestInput& in) { in.referer = "http://h.example/index.html"; },
       "GET http://h.example/a/b.html HTTP/1.0\r\n" + kPresentAccepts + kUserAgent +
           "Referer: http://h.example/index.html\r\n\r\n",
       "proxy-server.invalid"},
      {"direct form with a query and spaces", "http://h.example:8080/a b/c?q=x y&z=1", false,
       nullptr, "GET /a%20b/c?q=x%20y&z=1 HTTP/1.0\r\n" + kPresentAccepts + kUserAgent + "\r\n",
       "h.example:8080"},
      {"an inline image accepts its three types", "http://h/i.gif", true,
       [](HttpRequestInput& in) { in.wanted_output = Format_Atom(kFormatInlineImage); },
       "GET http://h/i.gif HTTP/1.0\r\n" +
           Lines({"Accept: image/x-xbitmap; q=0.800", "Accept: image/jpeg", "Accept: image/gif"}) +
           kUserAgent + "\r\n",
       "proxy-server.invalid"},
      {"a download accepts anything", "http://h/f.zip", true,
       [](HttpRequestInput& in) { in.wanted_output = Format_Atom(kFormatUnknown); },
       "GET http://h/f.zip HTTP/1.0\r\n" + Lines({"Accept: */*; q=0.300"}) + kUserAgent + "\r\n",
       "proxy-server.invalid"},
      {"POST counts its data without the CR LF that follows it", "http://h/cgi-bin/f", true,
       [](HttpRequestInput& in) {
         in.method = 2;
         in.post_data = "a=1";
         in.post_type = Format_Atom("application/x-www-form-urlencoded");
       },
       "POST http://h/cgi-bin/f HTTP/1.0\r\n" + kPresentAccepts + kUserAgent +
           Lines({"Content-type: application/x-www-form-urlencoded", "Content-length: 3"}) +
           "\r\na=1\r\n",
       "proxy-server.invalid"},
      {"Pragma through the proxy on a reload that skips its cache", "http://h/", true,
       [](HttpRequestInput& in) { in.no_cache = true; },
       "GET http://h/ HTTP/1.0\r\n" + kPresentAccepts + kUserAgent + "Pragma: no-cache\r\n\r\n",
       "proxy-server.invalid"},
      {"never a Pragma to a server directly", "http://h/", false,
       [](HttpRequestInput& in) { in.no_cache = true; },
       "GET / HTTP/1.0\r\n" + kPresentAccepts + kUserAgent + "\r\n", "h"},
      {"controls and high bytes in the URI are escaped", "http://h/\x8a\xbf\tx\x7f?\r\n", true,
       nullptr,
       "GET http://h/%8A%BF%09x%7F?%0D%0A HTTP/1.0\r\n" + kPresentAccepts + kUserAgent + "\r\n",
       "proxy-server.invalid"},
      {"the user name is not part of the server directly", "http://user:secret@h.example:81/p",
       false, nullptr, "GET /p HTTP/1.0\r\n" + kPresentAccepts + kUserAgent + "\r\n",
       "h.example:81"},
      {"a referer loses its user name and password and is escaped", "http://h/", false,
       [](HttpRequestInput& in) { in.referer = "http://u:pw@r.example/\x93\xfa x\r\nX: y"; },
       "GET / HTTP/1.0\r\n" + kPresentAccepts + kUserAgent +
           "Referer: http://r.example/%93%FA%20x%0D%0AX:%20y\r\n\r\n",
       "h"},
      {"no referer for a local file", "http://h/", false,
       [](HttpRequestInput& in) { in.referer = "FILE:///home/a/secret.htm"; },
       "GET / HTTP/1.0\r\n" + kPresentAccepts + kUserAgent + "\r\n", "h"},
      {"an unknown method is named as such", "http://h/", false,
       [](HttpRequestInput& in) { in.method = 7; },
       "INVALID-METHOD / HTTP/1.0\r\n" + kPresentAccepts + kUserAgent + "\r\n", "h"},
  };
  for (const Case& c : cases) {
    HttpRequestInput in = Input(c.url, c.via_proxy);
    if (c.tweak) c.tweak(in);
    EXPECT_EQ(Wire(in), c.expected) << c.name;
    std::optional<HttpMessage> m = BuildHttpRequest(in);
    ASSERT_TRUE(m) << c.name;
    EXPECT_EQ(m->server, c.server) << c.name;
    EXPECT_EQ(m->via_proxy, c.via_proxy) << c.name;
  }
  std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(HttpRequestTest, AResentPostCarriesOneLineEndAfterItsData) {
  HttpRequestInput in = Input("http://h/f", true);
  in.method = 2;
  in.post_data = "a=1";
  std::optional<HttpMessage> m = BuildHttpRequest(in);
  ASSERT_TRUE(m);
  Http_SetPostBody(*m, 2, in.post_data);
  Http_SetPostBody(*m, 2, in.post_data);
  EXPECT_EQ(m->body, "a=1\r\n");
}

TEST_F(HttpRequestTest, NoRequestWithoutAUrl) {
  EXPECT_FALSE(BuildHttpRequest(Input("", true)));
}

TEST(HttpMessageTest, ParametersAndTheirChildrenAreWrittenAfterTheirSeparators) {
  HttpMessage m;
  m.method = "GET";
  m.uri = "/";
  m.version = "HTTP/1.0";
  HttpHeader& auth = Http_AppendHeader(m, "Authorization", "Digest");
  Http_AppendParam(auth, "", "username", "\"a\"");
  HttpParam& realm = Http_AppendParam(auth, ",", "realm", "x");
  realm.children.push_back({std::string(";"), std::string("level"), std::nullopt, {}});
  Http_AppendParam(Http_AppendHeader(m, "X-Only-Params", ""), ";", "a", "1");
  Http_AppendHeader(m, "X-Empty", "");
  EXPECT_EQ(SerializeHttpMessage(m),
            Lines({"GET / HTTP/1.0", "Authorization: Digest username=\"a\", realm=x; level",
                   "X-Only-Params: a=1", "X-Empty: ", ""}));
  EXPECT_EQ(Http_FindHeader(m, "authorization"), &m.headers[0]);
  EXPECT_EQ(Http_FindHeader(m, "Accept"), nullptr);
}

TEST(HttpMessageTest, NoPartOfTheRequestLineOrAHeaderMayBreakTheLine) {
  struct Case {
    const char* name;
    std::function<void(HttpMessage&)> spoil;
  } cases[] = {
      {"LF in a value", [](HttpMessage& m) { m.headers[0].value = "a\nX-Evil: 1"; }},
      {"CR in a name", [](HttpMessage& m) { m.headers[0].name = "X\r"; }},
      {"NUL in a parameter value",
       [](HttpMessage& m) {
         m.headers[0].params.push_back({";", "q", std::string("1\0", 2), {}});
       }},
      {"LF in a child parameter",
       [](HttpMessage& m) {
         HttpParam p{";", "a", "1", {}};
         p.children.push_back({";", "b\n", std::nullopt, {}});
         m.headers[0].params.push_back(p);
       }},
      {"CR LF in the URI", [](HttpMessage& m) { m.uri = "/\r\nX: y"; }},
      {"LF in the method", [](HttpMessage& m) { m.method = "GET\n"; }},
  };
  for (const Case& c : cases) {
    HttpMessage m;
    m.method = "GET";
    m.uri = "/";
    m.version = "HTTP/1.0";
    Http_AppendHeader(m, "X-Module", "ok");
    ASSERT_TRUE(SerializeHttpMessage(m)) << c.name;
    c.spoil(m);
    EXPECT_FALSE(SerializeHttpMessage(m)) << c.name;
  }
}

}  // namespace
}  // namespace kv
