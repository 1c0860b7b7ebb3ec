// Reading a header block from a connection: wherever the block is split, the same
// lines, the same end and the same start of the body; binary data, errors, the end of
// the data, the size cap and an aborted thread.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/headers_read.h"
#include "chunk_chain.h"
#include "fake_connection.h"
#include "support/test_loop.h"

namespace kv {
namespace {

using test::FakeConnection;
using Script = std::vector<FakeConnection::Piece>;

class HeadersReadTest : public test::EngineTest {
 protected:
  // Runs Headers_Read on a fresh chain; returns its result.
  int Read(InputChunk* head) {
    int result = 12345;
    thread =
        Async_CreateThread(Headers_Read, std::make_unique<HeadersReadData>(head, &result), nullptr);
    RunUntilIdle();
    return result;
  }

  AsyncThread* thread = nullptr;
};

struct Outcome {
  std::optional<std::string> status;
  std::vector<std::string> lines;  // up to and including the blank line
  std::string body;                // what follows, received or not
  int receives = 0;
  bool operator==(const Outcome&) const = default;
};

TEST_F(HeadersReadTest, EverySplitGivesTheSameLinesEndAndBodyStart) {
  const std::string body = "<html>body</html>";
  for (const std::string block : {"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n"
                                  "X-A: 1\r\n\t2\r\n\r\n",
                                  "HTTP/1.0 302 Moved\nLocation: /x\n\n"}) {
    const std::string response = block + body;
    auto read = [&](Script script) {
      FakeConnection connection(std::move(script));
      auto head = Chunk_New(3);
      int result = Read(head.get());
      Outcome out;
      EXPECT_GT(result, 0);
      out.status = Chunk_ReadStatusLine(*head);
      while (auto line = Chunk_ReadLine(*head, true)) {
        out.lines.push_back(*line);
        if (line->empty()) break;
      }
      out.receives = connection.receives;
      out.body = test::Rest(*head);
      // The rest of the body, still at the connection.
      for (auto chunk = Chunk_New(3); true;) {
        int more = -1;
        Async_CreateThread(Chunk_Receive, std::make_unique<ChunkReceiveData>(chunk.get(), &more),
                           nullptr);
        RunUntilIdle();
        if (more <= 0) break;
        out.body += test::Rest(*chunk);
      }
      return out;
    };

    const Outcome whole = read({response});
    ASSERT_EQ(whole.body, body);
    ASSERT_EQ(whole.lines.back(), "");
    for (std::size_t i = 1; i < response.size(); ++i) {
      // The reader stops receiving in the piece that completes the blank line.
      Outcome two = whole;
      two.receives = i >= block.size() ? 1 : 2;
      EXPECT_EQ(read({response.substr(0, i), response.substr(i)}), two) << "split at " << i;
      for (std::size_t j = i + 1; j < response.size(); ++j) {
        Outcome three = whole;
        three.receives = i >= block.size() ? 1 : j >= block.size() ? 2 : 3;
        EXPECT_EQ(read({response.substr(0, i), response.substr(i, j - i), response.substr(j)}),
                  three)
            << "split at " << i << " and " << j;
      }
    }
  }
}

TEST_F(HeadersReadTest, AnEndMatchIsNotRestartedOnTheByteThatBrokeIt) {
  FakeConnection connection({"A: b\r\r\n\r\n", "more"});
  auto head = Chunk_New(3);
  EXPECT_EQ(Read(head.get()), 0);  // the data ended before the block did
  EXPECT_EQ(connection.receives, 3);
  EXPECT_EQ(test::Rest(*head), "A: b\r\r\n\r\nmore");
}

TEST_F(HeadersReadTest, BinaryDataInTheFirstChunkEndsTheReadAtOnce) {
  FakeConnection connection({"GIF89a\x80\x01", "no header end here"});
  auto head = Chunk_New(3);
  EXPECT_EQ(Read(head.get()), 8);
  EXPECT_EQ(connection.receives, 1);
}

TEST_F(HeadersReadTest, ErrorsAndTheEndOfTheDataEndTheRead) {
  {
    FakeConnection connection({"HTTP/1.0 200 OK\r\n", FakeConnection::Piece::Result(-1)});
    auto head = Chunk_New(3);
    EXPECT_EQ(Read(head.get()), -1);
    EXPECT_FALSE(head->next);  // the chunk that received nothing is gone
    EXPECT_EQ(test::Rest(*head), "HTTP/1.0 200 OK\r\n");
  }
  {
    FakeConnection connection({});
    auto head = Chunk_New(3);
    EXPECT_EQ(Read(head.get()), 0);
    EXPECT_EQ(test::Rest(*head), "");
  }
  EXPECT_EQ(Read(nullptr), -1);
}

TEST_F(HeadersReadTest, AHeaderBlockPastTheCapFailsTheLoad) {
  Script endless;
  for (int i = 0; i < 40; ++i)
    endless.emplace_back("X-Filler: " + std::string(4000, 'a') + "\r\n");
  FakeConnection connection(endless);
  auto head = Chunk_New(3);
  EXPECT_EQ(Read(head.get()), -1);
  EXPECT_LE(static_cast<std::size_t>(connection.receives), kHeaderBlockMax / kChunkSize + 2);
  EXPECT_EQ(test::Rest(*head), "");
  EXPECT_FALSE(head->next);
}

TEST_F(HeadersReadTest, AnAbortedReadLeavesAnEmptyChain) {
  FakeConnection connection({"HTTP/1.0 200 OK\r\n", "X: y\r\n"});
  auto head = Chunk_New(3);
  int result = 0;
  AsyncThread* reader = Async_CreateThread(
      Headers_Read, std::make_unique<HeadersReadData>(head.get(), &result), nullptr);
  for (int i = 0; i < 3; ++i)
    Async_Step();  // the first chunk has arrived
  connection.hang = true;
  RunUntilIdle();
  ASSERT_TRUE(head->next);
  Async_DestroyThread(reader);
  EXPECT_EQ(result, -1);
  EXPECT_FALSE(head->next);
  EXPECT_EQ(test::Rest(*head), "");
}

}  // namespace
}  // namespace kv
