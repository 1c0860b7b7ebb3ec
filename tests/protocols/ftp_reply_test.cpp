// What an FTP server says, read whole and a byte at a time: replies of one and of
// many lines, the passive-mode port and the announced length, and what makes a
// server's talk broken.
#include "protocols/ftp_reply.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Replies feeds the input whole or a byte at a time, then drains every complete reply as
// code[text] and adds "broken" if the reader flagged the talk. Equal strings both ways show that
// the framing does not depend on how bytes arrive.
std::string Replies(std::string_view input, bool bytewise) {
  FtpReplyReader reader;
  if (bytewise) {
    for (char c : input)
      reader.Feed(std::string_view(&c, 1));
  } else {
    reader.Feed(input);
  }
  std::string out;
  while (auto reply = reader.Next())
    out += std::to_string(reply->code) + "[" + reply->text + "]";
  if (reader.broken()) out += "broken";
  return out;
}

TEST(FtpReplyReaderTest, RepliesOfOneAndManyLines) {
  struct Case {
    const char* name;
    std::string input;
    std::string replies;
  };
  // In the multi-line case only "220 " ends the reply, so "221 other code" is still inside it, and
  // the text is the closing line alone. The long line keeps 255 bytes: "200 " plus 251 x.
  const Case cases[] = {
      {"one line", "220 Ready.\r\n", "220[220 Ready.]"},
      {"a bare LF ends a line too", "230 In.\n", "230[230 In.]"},
      {"several lines; only 'code space' ends them",
       "220-Welcome\r\n to here\r\n220-still more\r\n221 other code\r\n220 Ready.\r\n",
       "220[220 Ready.]"},
      {"two replies at once", "150 Opening (12 bytes).\r\n226 Done.\r\n",
       "150[150 Opening (12 bytes).]226[226 Done.]"},
      {"a reply not yet ended", "220 Rea", ""},
      {"a line that is no reply", "hello\r\n", "broken"},
      {"a code outside 100-599", "600 what\r\n", "broken"},
      {"the bare code", "200\r\n", "200[200]"},
      {"a long line keeps its first 255 bytes", "200 " + std::string(400, 'x') + "\r\n",
       "200[200 " + std::string(251, 'x') + "]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Replies(c.input, false), c.replies) << c.name;
    EXPECT_EQ(Replies(c.input, true), c.replies) << c.name << " (byte by byte)";
  }
}

TEST(FtpReplyReaderTest, AServerThatNeverStopsTalkingIsBroken) {
  std::string endless = "211-Status\r\n";
  // One continuation line more than kFtpMaxReplyLines, with no closing line.
  for (std::size_t i = 0; i <= kFtpMaxReplyLines; ++i)
    endless += " more\r\n";
  EXPECT_EQ(Replies(endless, false), "broken");

  std::string flood;
  // All the replies are queued before any is taken. Earlier replies may still come out, hence
  // ends_with.
  for (std::size_t i = 0; i <= kFtpMaxQueuedReplies; ++i)
    flood += "200 OK\r\n";
  EXPECT_TRUE(Replies(flood, false).ends_with("broken"));
}

// The port is the fifth number times 256 plus the sixth, e.g. 4*256+1 = 1025 and 255*256+255 =
// 65535. The address numbers are checked too. Any number above 255, a value too large to hold, or
// port 0 gives kOutOfRange, and fewer than six numbers gives kMissing.
TEST(FtpPassivePortTest, OnlyThePortCountsAndEveryNumberIsChecked) {
  using Kind = FtpPassive::Kind;
  struct Case {
    const char* reply;
    Kind kind;
    int port;
  };
  const Case cases[] = {
      {"227 Entering Passive Mode (10,0,0,1,4,1).", Kind::kPort, 1025},
      {"227 Entering Passive Mode (127,0,0,1,255,255)", Kind::kPort, 65535},
      {"227 =192,168,1,2,0,21", Kind::kPort, 21},
      {"227 Entering Passive Mode (1,2,3,4,256,1).", Kind::kOutOfRange, 0},
      {"227 Entering Passive Mode (1,2,3,1000,4,1).", Kind::kOutOfRange, 0},
      {"227 Entering Passive Mode (1,2,3,4,99999999999999999999,1).", Kind::kOutOfRange, 0},
      {"227 Entering Passive Mode (1,2,3,4,0,0).", Kind::kOutOfRange, 0},
      {"227 Entering Passive Mode (1,2,3,4,5).", Kind::kMissing, 0},
      {"227 Entering Passive Mode.", Kind::kMissing, 0},
  };
  for (const Case& c : cases) {
    FtpPassive p = Ftp_PassivePort(c.reply);
    EXPECT_EQ(p.kind, c.kind) << c.reply;
    EXPECT_EQ(p.port, c.port) << c.reply;
  }
}

// The length comes from the "(N bytes)" part. In "(1) first, (77 bytes) last" the earlier "(1)" is
// not taken. A value above 32 bits is kept, while a sign, letters, 23 digits or an unclosed
// parenthesis give no length.
TEST(FtpTransferLengthTest, DigitsOnlyAndCapped) {
  struct Case {
    const char* reply;
    std::optional<std::uint64_t> length;
  };
  const Case cases[] = {
      {"150 Opening BINARY mode data connection for a.bin (1234 bytes).", 1234},
      {"150 Opening (0 bytes)", 0},
      {"150 (1) first, (77 bytes) last", 77},
      {"150 Opening (4294967296 bytes)", 4294967296u},
      {"150 Opening (-5 bytes)", std::nullopt},
      {"150 Opening (12ab bytes)", std::nullopt},
      {"150 Opening (99999999999999999999999 bytes)", std::nullopt},
      {"150 Opening (", std::nullopt},
      {"150 Opening data connection", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Ftp_TransferLength(c.reply), c.length) << c.reply;
}

}  // namespace
}  // namespace kv
