// The line reader, the status-line test and binary detection on chunk chains. Every
// case is fed whole and one byte per chunk.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/input_chunk.h"
#include "chunk_chain.h"

namespace kv {
namespace {

using Lines = std::vector<std::optional<std::string>>;

// Reads lines until the reader gives none; also what was left behind.
std::pair<Lines, std::string> ReadAll(InputChunk& head, bool join) {
  Lines lines;
  for (;;) {
    auto line = Chunk_ReadLine(head, join);
    lines.push_back(line);
    if (!line) break;
  }
  return {lines, test::Rest(head)};
}

TEST(ChunkReadLineTest, Table) {
  struct Case {
    const char* name;
    std::string input;
    bool join;
    Lines lines;
    std::string rest;
  };
  const std::nullopt_t none = std::nullopt;
  const Case cases[] = {
      {"continuation joined, then the blank line",
       "X-A: 1\r\n\t2\r\n\r\nbody",
       true,
       {"X-A: 1\t2", "", "body", none},
       ""},
      {"line feeds alone", "a\nb\n\nc", true, {"a", "b", "", "c", none}, ""},
      {"several continuations keep their white space",
       "A: x\r\n  y\r\n\tz\r\nB: w\r\n",
       true,
       {"A: x  y\tz", "B: w", none},
       ""},
      {"without join a continuation is its own line", "a\r\n b\r\n", false, {"a", " b", none}, ""},
      {"a CR inside a line stays", "a\rb\r\n", false, {"a\rb", none}, ""},
      {"only the CR before LF goes", "a\r\r\n", false, {"a\r", none}, ""},
      {"partial last line", "abc", true, {"abc", none}, ""},
      {"a continuation at the end of the data", "a\r\n ", true, {"a ", none}, ""},
      {"nothing at all", "", true, {none}, ""},
      {"a NUL makes it not text",
       std::string("ok\r\nb\0d\r\n", 9),
       true,
       {"ok", none},
       std::string("\0d\r\n", 4)},
  };
  for (const Case& c : cases) {
    auto whole = test::MakeChain({c.input});
    EXPECT_EQ(ReadAll(*whole, c.join), std::make_pair(c.lines, c.rest)) << c.name << ", whole";
    auto bytes = test::ByteChain(c.input);
    EXPECT_EQ(ReadAll(*bytes, c.join), std::make_pair(c.lines, c.rest)) << c.name << ", bytes";
  }
}

TEST(ChunkReadLineTest, TheHeadStaysWhereItIsWhileLaterChunksAreConsumed) {
  auto head = test::MakeChain({"one\n", "two\n", "three\n"});
  InputChunk* address = head.get();
  EXPECT_EQ(Chunk_ReadLine(*head, false), std::optional<std::string>("one"));
  EXPECT_EQ(Chunk_ReadLine(*head, false), std::optional<std::string>("two"));
  EXPECT_EQ(head.get(), address);
  EXPECT_EQ(test::Rest(*head), "three\n");
  EXPECT_EQ(Chunk_ReadLine(*head, false), std::optional<std::string>("three"));
  EXPECT_EQ(head.get(), address);
  EXPECT_FALSE(head->next);
  EXPECT_EQ(Chunk_Advance(*head), -1);
}

TEST(ChunkStatusLineTest, Table) {
  struct Case {
    std::string input;
    std::optional<std::string> line;
  };
  const Case cases[] = {
      {"HTTP/1.0 200 OK\r\nServer: x\r\n", "HTTP/1.0 200 OK"},
      {"http/1.1 404 Not Found\n", "http/1.1 404 Not Found"},
      {"HTTP/1.0   -1\n", "HTTP/1.0   -1"},
      {"HTTP/1.0 OK\r\n", std::nullopt},
      {"HTTP/1.0\r\n200\r\n", "HTTP/1.0"},  // the number may follow on the next line
      {"HTTP/1.0\r\n", std::nullopt},
      {"HTTP/1.0.0.0.0.0.0.0.0 200\r\n", std::nullopt},  // no number within 20 bytes
      {"<html>HTTP/1.0 200\n", std::nullopt},
      {std::string("HTTP/\0 200\n", 11), std::nullopt},
      {"HTTP", std::nullopt},
  };
  for (const Case& c : cases) {
    for (bool bytewise : {false, true}) {
      auto head = bytewise ? test::ByteChain(c.input) : test::MakeChain({c.input});
      EXPECT_EQ(Chunk_ReadStatusLine(*head), c.line) << c.input << (bytewise ? ", bytes" : "");
      if (!c.line) {
        EXPECT_EQ(test::Rest(*head), c.input) << "nothing consumed: " << c.input;
      }
    }
  }
}

TEST(ChunkLooksBinaryTest, AnyHighByteOfTheHeadMakesDataBinary) {
  EXPECT_FALSE(Chunk_LooksBinary(*test::MakeChain({"plain text\r\n"})));
  EXPECT_TRUE(Chunk_LooksBinary(*test::MakeChain({"GIF89a\x80"})));
  EXPECT_FALSE(Chunk_LooksBinary(*test::MakeChain({"text", "\xff"})));  // only the head counts
  auto consumed = test::MakeChain({"\x90 then text"});
  consumed->read_pos = 1;
  EXPECT_TRUE(Chunk_LooksBinary(*consumed));  // from the start of the data, not the read position
}

}  // namespace
}  // namespace kv
