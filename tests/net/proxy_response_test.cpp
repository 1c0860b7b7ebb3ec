// The proxy server's handling of the origin server's answer: chunked coding
// removed, a Content-Length honoured, simple responses passed on, and answers cut
// short recognised.
#include <gtest/gtest.h>

#include "response_filter.h"

namespace kv::proxy {
namespace {

struct Filtered {
  std::string out;
  bool fed = true;
  bool finished = true;
  bool complete = false;
};

Filtered Filter(std::string_view in, std::size_t piece, bool head_only = false) {
  ResponseFilter f(head_only);
  Filtered r;
  for (std::size_t at = 0; at < in.size() && r.fed; at += piece)
    r.fed = f.Feed(in.substr(at, piece), r.out);
  r.complete = f.complete();
  if (r.fed) r.finished = f.Finish(r.out);
  return r;
}

// Runs the input whole and a byte at a time; both must give the same.
Filtered RunBothWays(std::string_view in, bool head_only = false) {
  Filtered whole = Filter(in, in.size() + 1, head_only);
  Filtered bytewise = Filter(in, 1, head_only);
  EXPECT_EQ(whole.out, bytewise.out) << in;
  EXPECT_EQ(whole.fed, bytewise.fed) << in;
  EXPECT_EQ(whole.finished, bytewise.finished) << in;
  EXPECT_EQ(whole.complete, bytewise.complete) << in;
  return whole;
}

TEST(ChunkedDecoderTest, ChunksAreJoinedAndTheirFramingRemoved) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
    bool done;
    bool ok;
  } cases[] = {
      {"two chunks", "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", "hello world", true, true},
      {"extensions and trailers", "3;name=v\r\nabc\r\n0\r\nX-T: 1\r\n\r\n", "abc", true, true},
      {"bare line feeds", "2\nab\n0\n\n", "ab", true, true},
      {"upper-case hex", "A\r\n0123456789\r\n0\r\n\r\n", "0123456789", true, true},
      {"not yet ended", "3\r\nabc\r\n", "abc", false, true},
      {"not a size", "zz\r\n", "", false, false},
      {"data longer than its size", "2\r\nabc\r\n", "ab", false, false},
      {"a size that cannot be real", "FFFFFFFFFFFFFFFFFF\r\n", "", false, false},
  };
  for (const auto& c : cases) {
    for (std::size_t piece : {c.in.size(), std::size_t{1}}) {
      ChunkedDecoder d;
      std::string out;
      bool ok = true;
      for (std::size_t at = 0; at < c.in.size() && ok; at += piece)
        ok = d.Feed(std::string_view(c.in).substr(at, piece), out);
      EXPECT_EQ(out, c.out) << c.name << ", pieces of " << piece;
      EXPECT_EQ(d.done(), c.done) << c.name << ", pieces of " << piece;
      EXPECT_EQ(ok, c.ok) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(ResponseFilterTest, AChunkedAnswerReachesTheBrowserWithoutItsCoding) {
  Filtered r = RunBothWays(
      "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n"
      "Content-Length: 999\r\n\r\n4\r\n<p>a\r\n3\r\nbc.\r\n0\r\n\r\nleftover");
  EXPECT_EQ(r.out, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<p>abc.");
  EXPECT_TRUE(r.complete);
  EXPECT_TRUE(r.finished);
}

TEST(ResponseFilterTest, PlainAnswersPassUnchangedAndEndAtTheirLength) {
  std::string plain = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nall of it";
  Filtered r = RunBothWays(plain);
  EXPECT_EQ(r.out, plain);
  EXPECT_FALSE(r.complete);  // ends when the server closes
  EXPECT_TRUE(r.finished);

  r = RunBothWays("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbodyEXTRA");
  EXPECT_EQ(r.out, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody");
  EXPECT_TRUE(r.complete);

  r = RunBothWays("HTTP/1.0 304 Not Modified\r\nContent-Length: 10\r\n\r\n");
  EXPECT_TRUE(r.complete);
  r = RunBothWays("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n", /*head_only=*/true);
  EXPECT_TRUE(r.complete);
  EXPECT_TRUE(r.finished);

  r = RunBothWays("<html>a simple response</html>");
  EXPECT_EQ(r.out, "<html>a simple response</html>");
  EXPECT_TRUE(r.finished);
}

TEST(ResponseFilterTest, AnswersCutShortAreRecognised) {
  struct Case {
    const char* name;
    std::string in;
  } cases[] = {
      {"inside the head", "HTTP/1.0 200 OK\r\nContent-"},
      {"before the status line is whole", "HTT"},
      {"nothing at all", ""},
      {"short of its length", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc"},
      {"without the last chunk",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n"},
  };
  for (const auto& c : cases) {
    Filtered r = RunBothWays(c.in);
    EXPECT_TRUE(r.fed) << c.name;
    EXPECT_FALSE(r.finished) << c.name;
  }
  Filtered broken = RunBothWays("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nxyz\r\n");
  EXPECT_FALSE(broken.fed);
  // Two lengths that disagree: a body could pass for whole at either.
  Filtered two =
      RunBothWays("HTTP/1.0 200 OK\r\nContent-Length: 3\r\nContent-Length: 9\r\n\r\nabc");
  EXPECT_FALSE(two.fed) << "two lengths that disagree";
  Filtered same =
      RunBothWays("HTTP/1.0 200 OK\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabc");
  EXPECT_TRUE(same.fed && same.finished) << "the same length twice";
  Filtered endless = Filter("HTTP/1.0 200 OK\r\nX: " + std::string(kMaxResponseHead, 'x'), 4096);
  EXPECT_FALSE(endless.fed);
}

}  // namespace
}  // namespace kv::proxy
