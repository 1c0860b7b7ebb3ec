// IPC frames: what is encoded is decoded the same, however the bytes arrive, and a
// frame that is malformed or larger than the limit stops the reader at once.
#include "ipc/frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

// Expects the encode to succeed; on a refusal the test fails but still gets back whatever the
// encoder left in out.
std::string Encode(const IpcFrame& f) {
  std::string out;
  EXPECT_TRUE(IpcFrame_Encode(f, out));
  return out;
}

// Little-endian, lowest byte first: 0x01020304 becomes 04 03 02 01. This is the order of the
// length prefix built in front of every body below.
std::string Le32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i)
    s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

// Feeds the bytes in pieces of `piece`, with a shorter last piece (10 bytes in pieces of 4 gives
// 4, 4, 2). Next() is drained after every Feed, because one piece may complete several frames or
// none. The reader's failed flag is reported once all bytes are in.
std::vector<IpcFrame> Decode(const std::string& bytes, std::size_t piece, bool* failed) {
  IpcFrameReader reader;
  std::vector<IpcFrame> frames;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    reader.Feed(std::span<const char>(bytes).subspan(at, std::min(piece, bytes.size() - at)));
    while (auto f = reader.Next())
      frames.push_back(std::move(*f));
  }
  *failed = reader.failed();
  return frames;
}

TEST(IpcFrameTest, FramesSurviveTheWireWholeAndOneByteAtATime) {
  // Frames chosen for edges: data with a zero byte (the length 7 keeps it), a transaction near the
  // 32-bit top, a 3000-byte item and 70000 bytes of data.
  std::vector<IpcFrame> sent = {
      {IpcFrameType::kHello, IpcFrameStatus::kOk, kIpcProtocolVersion, 0, "DDEPROXY", "HTTP"},
      {IpcFrameType::kPoke, IpcFrameStatus::kOk, 1, 7, "GET", std::string("\x05\x00hello", 7)},
      {IpcFrameType::kReply, IpcFrameStatus::kRefused, 0, 0xfffffffe, "", ""},
      {IpcFrameType::kRequest, IpcFrameStatus::kOk, 1, 9, std::string(3000, 'i'), ""},
      {IpcFrameType::kReply, IpcFrameStatus::kOk, 1, 9, "", std::string(70000, '\xff')},
  };
  std::string wire;
  for (const auto& f : sent)
    wire += Encode(f);
  // The whole wire, single bytes, and 4093-byte pieces that cut the 70000-byte reply and the frame
  // boundaries at unaligned points.
  for (std::size_t piece : {wire.size(), std::size_t{1}, std::size_t{4093}}) {
    bool failed = true;
    auto got = Decode(wire, piece, &failed);
    EXPECT_FALSE(failed) << "pieces of " << piece;
    ASSERT_EQ(got.size(), sent.size()) << "pieces of " << piece;
    for (std::size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(got[i].type, sent[i].type) << "frame " << i << ", pieces of " << piece;
      EXPECT_EQ(got[i].status, sent[i].status) << "frame " << i;
      EXPECT_EQ(got[i].format, sent[i].format) << "frame " << i;
      EXPECT_EQ(got[i].transaction, sent[i].transaction) << "frame " << i;
      EXPECT_EQ(got[i].item, sent[i].item) << "frame " << i;
      EXPECT_EQ(got[i].data, sent[i].data) << "frame " << i;
    }
  }
}

// The first 3 bytes cannot hold a length yet, so the reader has not failed. The fourth byte
// completes a length one past the limit, and the reader fails at once with nothing buffered. Every
// later byte is dropped.
TEST(IpcFrameTest, AnOversizedFrameIsRefusedFromItsLengthAlone) {
  IpcFrameReader reader;
  std::string header = Le32(kIpcMaxFrameBody + 1);
  reader.Feed(std::span<const char>(header).first(3));
  EXPECT_FALSE(reader.failed());
  reader.Feed(std::span<const char>(header).subspan(3));
  EXPECT_TRUE(reader.failed());
  EXPECT_EQ(reader.buffered(), 0u);  // nothing kept, nothing allocated for the body
  std::string more(1000, 'x');
  reader.Feed(more);
  EXPECT_EQ(reader.buffered(), 0u);
  EXPECT_FALSE(reader.Next());

  // A frame of exactly the limit still passes.
  IpcFrame biggest{IpcFrameType::kReply,
                   IpcFrameStatus::kOk,
                   1,
                   1,
                   "",
                   std::string(kIpcMaxFrameBody - kIpcBodyFixed, 'b')};
  // The body is the fixed part plus the data, so data of kIpcMaxFrameBody - kIpcBodyFixed makes a
  // body of exactly the limit.
  bool failed = true;
  EXPECT_EQ(Decode(Encode(biggest), 65536, &failed).size(), 1u);
  EXPECT_FALSE(failed);
}

TEST(IpcFrameTest, MalformedFramesStopTheReader) {
  // Builds a length-prefixed body: type, status, 2 bytes of format, 4 of transaction, a
  // little-endian 16-bit item length, then `rest` filler bytes. For example, body(6, 0, 5, 4)
  // claims a 5-byte item with only 4 bytes left.
  auto body = [](char type, char status, std::uint16_t item_len, std::size_t rest) {
    std::string b;
    b.push_back(type);
    b.push_back(status);
    b += std::string(2, '\0');  // format
    b += std::string(4, '\0');  // transaction
    b.push_back(static_cast<char>(item_len & 0xff));
    b.push_back(static_cast<char>(item_len >> 8));
    b += std::string(rest, 'z');
    return Le32(static_cast<std::uint32_t>(b.size())) + b;
  };
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"body shorter than the fixed part", Le32(3) + "abc"},
      {"item longer than the body", body(6, 0, 5, 4)},
      {"unknown type", body(9, 0, 0, 0)},
      {"type zero", body(0, 0, 0, 0)},
      {"unknown status", body(6, 7, 0, 0)},
  };
  for (const auto& c : cases) {
    for (std::size_t piece : {c.bytes.size(), std::size_t{1}}) {
      // Starts false so that only the reader can make it true; each case is tried whole and byte
      // by byte.
      bool failed = false;
      EXPECT_TRUE(Decode(c.bytes, piece, &failed).empty()) << c.name;
      EXPECT_TRUE(failed) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(IpcFrameTest, EncodingRefusesWhatDoesNotFit) {
  std::string out;
  // 65536 is one past what the two-byte item length can hold.
  IpcFrame long_item{
      IpcFrameType::kRequest, IpcFrameStatus::kOk, 1, 1, std::string(65536, 'i'), ""};
  EXPECT_FALSE(IpcFrame_Encode(long_item, out));
  // Data of kIpcMaxFrameBody alone already makes the body pass the limit once the fixed part is
  // added.
  IpcFrame big{
      IpcFrameType::kPoke, IpcFrameStatus::kOk, 1, 1, "GET", std::string(kIpcMaxFrameBody, 'd')};
  EXPECT_FALSE(IpcFrame_Fits(big));
  EXPECT_FALSE(IpcFrame_Encode(big, out));
  // Neither refused encode wrote anything into out.
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace kv
