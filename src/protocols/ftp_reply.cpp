// Reading an FTP server's replies; see ftp_reply.h.
#include "protocols/ftp_reply.h"

#include <vector>

namespace kv {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The code at the start of a line, or -1.
int CodeOf(std::string_view line) {
  // "220 Ready" gives 220; "099" and "600" are out of range and give -1.
  if (line.size() < 3 || !IsDigit(line[0]) || !IsDigit(line[1]) || !IsDigit(line[2])) return -1;
  int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
  return code >= 100 && code < 600 ? code : -1;
}

}  // namespace

void FtpReplyReader::Feed(std::string_view bytes) {
  for (char c : bytes) {
    // Once broken, the reader takes nothing more; only Reset clears it.
    if (broken_) return;
    // CR is dropped, so lines may end in CRLF or in a bare LF.
    if (c == '\r') continue;
    if (c == '\n') {
      EndLine();
      continue;
    }
    // Bytes past the limit are dropped, but the line still ends at its LF.
    if (line_.size() < kFtpReplyLineMax) line_ += c;
  }
}

void FtpReplyReader::EndLine() {
  std::string line = std::move(line_);
  line_.clear();
  int code = CodeOf(line);
  if (multi_code_ < 0) {
    // Outside a reply of several lines, every line must start with a code.
    if (code < 0) {
      broken_ = true;
      return;
    }
    // "230-" opens a reply of several lines; nothing is queued until its last line.
    if (line.size() > 3 && line[3] == '-') {
      multi_code_ = code;
      lines_ = 1;
      return;
    }
  } else {
    // Inside a reply of several lines only "code " (or the bare code) ends it.
    if (code != multi_code_ || (line.size() > 3 && line[3] != ' ')) {
      if (++lines_ > kFtpMaxReplyLines) broken_ = true;
      return;
    }
    multi_code_ = -1;
  }
  if (replies_.size() >= kFtpMaxQueuedReplies) {
    broken_ = true;
    return;
  }
  // Only the last line is kept as the text.
  replies_.push_back(FtpReply{code, std::move(line)});
}

std::optional<FtpReply> FtpReplyReader::Next() {
  if (replies_.empty()) return std::nullopt;
  FtpReply reply = std::move(replies_.front());
  replies_.pop_front();
  return reply;
}

FtpPassive Ftp_PassivePort(std::string_view text) {
  // The numbers of the text: the code, then the six of the address and port.
  std::vector<int> numbers;
  // Seven numbers are enough: the code, then h1 to h4, p1 and p2. Later digits are not read.
  for (std::size_t i = 0; i < text.size() && numbers.size() < 7;) {
    if (!IsDigit(text[i])) {
      ++i;
      continue;
    }
    std::size_t start = i;
    int value = 0;
    while (i < text.size() && IsDigit(text[i])) {
      if (i - start < 4) value = value * 10 + (text[i] - '0');
      ++i;
    }
    // A run longer than three digits becomes 1000, so it fails the 255 test below without
    // overflowing.
    numbers.push_back(i - start > 3 ? 1000 : value);
  }
  FtpPassive passive;
  if (numbers.size() < 7) return passive;
  for (std::size_t k = 1; k < 7; ++k) {
    if (numbers[k] > 255) {
      passive.kind = FtpPassive::Kind::kOutOfRange;
      return passive;
    }
  }
  // "227 Entering Passive Mode (10,0,0,5,4,1)" gives 227,10,0,0,5,4,1, so the port is 4*256+1 =
  // 1025.
  int port = numbers[5] * 256 + numbers[6];
  if (port == 0) {
    passive.kind = FtpPassive::Kind::kOutOfRange;
    return passive;
  }
  passive.kind = FtpPassive::Kind::kPort;
  passive.port = static_cast<std::uint16_t>(port);
  return passive;
}

std::optional<std::uint64_t> Ftp_TransferLength(std::string_view text) {
  // For "... (1234 bytes)" the text after the last '(' is "1234 bytes)", which gives 1234.
  std::size_t open = text.rfind('(');
  if (open == std::string_view::npos) return std::nullopt;
  std::string_view rest = text.substr(open + 1);
  std::size_t digits = 0;
  std::uint64_t value = 0;
  while (digits < rest.size() && IsDigit(rest[digits])) {
    value = value * 10 + static_cast<std::uint64_t>(rest[digits] - '0');
    // Checked at each digit, so the value stops at 2^40 long before it could overflow 64 bits.
    if (value > kFtpMaxLength) return std::nullopt;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  // "(12ab)" is rejected; digits that run to the end of the text are accepted.
  if (digits < rest.size() && rest[digits] != ' ' && rest[digits] != ')') return std::nullopt;
  return value;
}

}  // namespace kv
