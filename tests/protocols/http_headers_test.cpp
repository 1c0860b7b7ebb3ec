// Reading response headers: names, value tokens and parameters, whole blocks fed
// whole and one byte per chunk, the status line and the status table.
#include "protocols/http_headers.h"
#include "protocols/content_coding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/chunk_chain.h"
#include "protocols/http_status.h"

namespace kv {
namespace {

// "Name -> 'token' [;name=value] [,name]", with "-" for a missing token or name.
std::string Render(const HttpHeader& h) {
  std::string out = h.name + " -> " + (h.value ? "'" + *h.value + "'" : "-");
  for (const HttpParam& p : h.params) {
    out += " [" + p.separator.value_or("") + p.name.value_or("-");
    if (p.value) out += "=" + *p.value;
    out += "]";
  }
  return out;
}

TEST(HttpHeaderLineTest, Table) {
  struct Case {
    const char* name;
    const char* line;
    const char* expected;  // null: the line is skipped; "" : it fails the block
  } cases[] = {
      {"type with a parameter", "Content-Type: text/html; charset=x",
       "Content-Type -> 'text/html' [;charset=x]"},
      {"no space after the colon", "Content-Type:text/html", "Content-Type -> 'text/html'"},
      {"challenge without quotes", "WWW-Authenticate: Basic realm=x",
       "WWW-Authenticate -> 'Basic' [realm=x]"},
      {"challenge with quotes", "WWW-Authenticate: Basic realm=\"a b, c\"",
       "WWW-Authenticate -> 'Basic' [realm=a b, c]"},
      {"a value of parameters only", "Authorization: realm=x, nonce = \"y\" ,q",
       "Authorization -> - [realm=x] [,nonce=y] [,q]"},
      {"a comma ends the token", "Cache-Control: no-cache,max-age=0",
       "Cache-Control -> 'no-cache' [,max-age=0]"},
      {"empty parameters are stored as none", "X-A: a;;b=", "X-A -> 'a' [;-] [;b]"},
      {"trailing blanks of names and values go", "X-A: a; n \t= v \t", "X-A -> 'a' [;n=v]"},
      {"a joined continuation line", "X-A: 1\t2", "X-A -> '1' [2]"},
      {"no value", "X-Empty:", "X-Empty -> -"},
      {"a value of blanks stays as it is", "X-Blank:   ", "X-Blank -> '   '"},
      {"a space before the colon", "Name : v", "Name -> 'v'"},
      {"a quoted name", "\"Odd \\\"Name\": v", "Odd \"Name -> 'v'"},
      {"leading controls before the name", "\t X-Lead: v", "X-Lead -> 'v'"},
      {"Shift-JIS bytes are word bytes", "X-J: \x93\xfa\x96\x7b", "X-J -> '\x93\xfa\x96\x7b'"},
      {"a line without a colon", "no colon here", nullptr},
      {"an empty name", ": v", ""},
  };
  for (const Case& c : cases) {
    HeaderLine parsed = Http_ParseHeaderLine(c.line);
    if (!c.expected) {
      EXPECT_EQ(parsed.kind, HeaderLineKind::kNoColon) << c.name;
    } else if (!*c.expected) {
      EXPECT_EQ(parsed.kind, HeaderLineKind::kEmptyName) << c.name;
    } else {
      ASSERT_EQ(parsed.kind, HeaderLineKind::kHeader) << c.name;
      EXPECT_EQ(Render(parsed.header), c.expected) << c.name;
    }
  }
}

TEST(HttpHeaderLineTest, TheRawValueKeepsAUrlWhole) {
  HeaderLine parsed = Http_ParseHeaderLine("Location:  http://h/a?x=1;y=2, z  ");
  ASSERT_EQ(parsed.kind, HeaderLineKind::kHeader);
  EXPECT_EQ(parsed.header.raw, "http://h/a?x=1;y=2, z");
  EXPECT_EQ(parsed.header.value, std::nullopt) << "'=' made the value parameters";
}

// Feeds a block whole and one byte per chunk; both must read alike and leave the
// same body behind.
void ExpectBlock(const std::string& name, const std::string& block,
                 const std::vector<std::string>& headers, const std::string& body) {
  for (bool bytewise : {false, true}) {
    auto chain = bytewise ? test::ByteChain(block) : test::MakeChain({block});
    std::optional<HttpMessage> m = ParseHttpHeaders(*chain);
    std::string how = name + (bytewise ? " (byte by byte)" : " (whole)");
    std::vector<std::string> got;
    if (m) {
      for (const HttpHeader& h : m->headers)
        got.push_back(Render(h));
    } else {
      got.push_back("(failed)");
    }
    EXPECT_EQ(got, headers) << how;
    EXPECT_EQ(test::Rest(*chain), body) << how;
  }
}

TEST(HttpHeaderBlockTest, BlocksReadWholeAndByteByByte) {
  ExpectBlock("a response",
              "Content-Type: text/html\r\nContent-Length: 5\r\nX-A: 1\r\n\t2\r\n\r\nhello",
              {"Content-Type -> 'text/html'", "Content-Length -> '5'", "X-A -> '1' [2]"}, "hello");
  ExpectBlock("LF line ends and a skipped line", "A: 1\nnot a header\nB: 2\n\nbody",
              {"A -> '1'", "B -> '2'"}, "body");
  ExpectBlock("an empty name fails the block, which is still read to its end",
              "A: 1\r\n: bad\r\nB: 2\r\n\r\nbody", {"(failed)"}, "body");
  ExpectBlock("a block cut short by the end of the data", "A: 1\r\nB: 2", {"A -> '1'", "B -> '2'"},
              "");
}

TEST(HttpStatusTest, StatusLinesAndTheTable) {
  struct Case {
    const char* line;
    std::optional<long> status;
  } lines[] = {
      {"HTTP/1.0 200 OK", 200},
      {"http/1.0 404", 404},
      {"HTTP/1.1   301 Moved", 301},
      {"HTTP/1.0 +302", 302},
      {"HTTP/1.0 OK 200", std::nullopt},
      {"HTTP/1.0", std::nullopt},
      {"HTTP/1.0 99999999999999999999999", std::nullopt},
  };
  for (const auto& c : lines)
    EXPECT_EQ(Http_StatusOf(c.line), c.status) << c.line;

  struct Rule {
    long status;
    HttpAction action;
    int pair;
  } rules[] = {
      {200, HttpAction::kDeliver, -1},   {203, HttpAction::kDeliver, -1},
      {204, HttpAction::kNoContent, 33}, {301, HttpAction::kMoved, -1},
      {304, HttpAction::kMoved, -1},     {400, HttpAction::kReport, 29},
      {401, HttpAction::kChallenge, -1}, {402, HttpAction::kChallenge, -1},
      {403, HttpAction::kReport, 31},    {404, HttpAction::kReport, 32},
      {410, HttpAction::kReport, 27},    {500, HttpAction::kReport, 34},
      {503, HttpAction::kReport, 34},    {100, HttpAction::kReport, 27},
      {0, HttpAction::kReport, 27},      {-200, HttpAction::kReport, 27},
  };
  for (const Rule& r : rules) {
    HttpStatusRule rule = Http_ClassifyStatus(r.status);
    EXPECT_EQ(rule.action, r.action) << r.status;
    EXPECT_EQ(rule.pair, r.pair) << r.status;
  }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(ContentCodingTest, TheCodingOfAContentEncodingValue) {
  struct Case {
    const char* value;
    ContentCoding coding;
  } cases[] = {
      {"", ContentCoding::kIdentity},        {"identity", ContentCoding::kIdentity},
      {"gzip", ContentCoding::kGzip},        {"X-GZIP", ContentCoding::kGzip},
      {"deflate", ContentCoding::kDeflate},  {" identity , gzip ", ContentCoding::kGzip},
      {"br", ContentCoding::kUnknown},       {"gzip, gzip", ContentCoding::kUnknown},
      {"compress", ContentCoding::kUnknown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ContentCoding_Of(c.value), c.coding) << c.value;
}

}  // namespace
}  // namespace kv
