// What one "ftp:" request asks of the FTP client, read from the address and the
// browser's login answer and checked before anything reaches the server. Every
// part that goes into a command (the path, the user name, the password) is
// unescaped here and refused when it holds CR, LF or NUL: those bytes would end
// the command and start another one on the server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

inline constexpr std::uint16_t kFtpPort = 21;

enum class FtpTransfer { kBinary, kAscii, kListing };

struct FtpRequest {
  std::string host;  // a name, an IPv4 address or "[IPv6]"
  std::uint16_t port = kFtpPort;
  // The user name to log in as; empty: "anonymous", then "ftp".
  std::string user;
  std::optional<std::string> password;
  // User and password are the browser's login answer: they are tried as they are,
  // without the fall-backs of an anonymous login.
  bool answered = false;
  std::string path;      // unescaped, beginning with '/'
  std::string url_path;  // as the address has it (escaped), without ";type="
  FtpTransfer transfer = FtpTransfer::kBinary;

  // The path names a directory with its trailing '/': the answer is a move to the
  // address without it.
  bool Moves() const { return url_path.size() > 1 && url_path.back() == '/'; }
};

struct FtpRequestResult {
  std::optional<FtpRequest> request;
  std::string error;  // why not, for the log and the page
};

// `host` and `port` as the address has them, `userinfo` the "user:password" before
// the '@' (escaped, empty when none), `path` from the first '/' (escaped), and the
// value of the request's Authorization field when it has one.
FtpRequestResult Ftp_ParseRequest(std::string_view host, std::uint16_t port,
                                  std::string_view userinfo, std::string_view path,
                                  std::optional<std::string_view> authorization);

// Whether text may stand inside a command line: no CR, LF or NUL.
bool Ftp_SafeInCommand(std::string_view text);

}  // namespace kv
