// What an FTP server says on its control connection, read as it arrives: replies
// of one line or of many ("123-" up to "123 "), the port of a passive-mode reply
// and the length a transfer reply announces. Everything here is outside input and
// is bounded: a line keeps at most its first 255 bytes, a reply has at most
// kFtpMaxReplyLines lines, and a server that breaks the rules is told apart from
// one that has not finished speaking.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

inline constexpr std::size_t kFtpReplyLineMax = 255;
inline constexpr std::size_t kFtpMaxReplyLines = 1000;
// Replies read ahead of the commands they answer; more is a server talking to itself.
inline constexpr std::size_t kFtpMaxQueuedReplies = 16;

struct FtpReply {
  int code = 0;      // 100 to 599
  std::string text;  // its last line, without the line end
  int Class() const { return code / 100; }
};

class FtpReplyReader {
 public:
  // Takes the next bytes from the control connection.
  void Feed(std::string_view bytes);
  // The next complete reply, in the order they came.
  std::optional<FtpReply> Next();
  // A line that is no reply, a reply without end, or too many replies at once.
  bool broken() const { return broken_; }
  // Forgets everything (a new connection).
  void Reset() { *this = FtpReplyReader(); }

 private:
  void EndLine();

  std::string line_;  // the line under way, its first kFtpReplyLineMax bytes
  std::deque<FtpReply> replies_;
  int multi_code_ = -1;  // inside a reply of several lines: its code
  std::size_t lines_ = 0;
  bool broken_ = false;
};

// The port of a passive-mode reply ("227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)"):
// the six numbers after the code, each 0 to 255. The address they name is not
// returned: the data connection goes where the control connection went.
struct FtpPassive {
  enum class Kind { kPort, kMissing, kOutOfRange };
  Kind kind = Kind::kMissing;
  std::uint16_t port = 0;  // host order; never 0
};
FtpPassive Ftp_PassivePort(std::string_view reply_text);

// The length a transfer reply announces ("150 Opening ... (1234 bytes)"): the
// digits after its last '(', when they are all digits up to a space or ')' and at
// most kFtpMaxLength; otherwise unknown.
inline constexpr std::uint64_t kFtpMaxLength = std::uint64_t{1} << 40;
std::optional<std::uint64_t> Ftp_TransferLength(std::string_view reply_text);

}  // namespace kv
