// Reading an "ftp:" request; see ftp_request.h.
#include "protocols/ftp_request.h"

#include "access/url.h"
#include "protocols/basic_credentials.h"

namespace kv {

namespace {

std::string Unescaped(std::string_view s) {
  std::string text(s);
  return Url_Unescape(text);
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Takes ";type=a", ";type=i" or ";type=d" off the end of the path.
FtpTransfer TakeType(std::string& path) {
  // A ';' followed by a '/' belongs to a directory segment and is not a type.
  std::size_t semicolon = path.rfind(';');
  if (semicolon == std::string::npos || path.find('/', semicolon) != std::string::npos) {
    return FtpTransfer::kBinary;
  }
  std::string_view suffix = std::string_view(path).substr(semicolon + 1);
  // The suffix must be exactly "type=" and one letter, in any case. "/pub/a.txt;TYPE=A" gives
  // kAscii and "/pub/a.txt".
  if (suffix.size() != 6) return FtpTransfer::kBinary;
  std::string lower;
  for (char c : suffix)
    lower += Lower(c);
  FtpTransfer transfer;
  if (lower == "type=a") {
    transfer = FtpTransfer::kAscii;
  } else if (lower == "type=i") {
    transfer = FtpTransfer::kBinary;
  } else if (lower == "type=d") {
    transfer = FtpTransfer::kListing;
  } else {
    // An unknown suffix stays in the path and the transfer is binary.
    return FtpTransfer::kBinary;
  }
  path.resize(semicolon);
  return transfer;
}

FtpRequestResult Refused(std::string why) {
  return FtpRequestResult{std::nullopt, std::move(why)};
}

}  // namespace

bool Ftp_SafeInCommand(std::string_view text) {
  // The length 3 makes the NUL byte part of the set. Any of these bytes in a command would end it
  // early.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

FtpRequestResult Ftp_ParseRequest(std::string_view host, std::uint16_t port,
                                  std::string_view userinfo, std::string_view path,
                                  std::optional<std::string_view> authorization) {
  FtpRequest r;
  r.host = host;
  r.port = port;
  r.url_path = path.empty() ? "/" : std::string(path);
  r.transfer = TakeType(r.url_path);
  // A path that was only the type, such as ";type=d", is left empty and becomes the root.
  if (r.url_path.empty()) r.url_path = "/";
  r.path = Unescaped(r.url_path);
  // Checked after unescaping, since an escaped line end shows only in the unescaped form.
  if (!Ftp_SafeInCommand(r.path)) return Refused("The path holds a line end or a NUL byte.");

  // The Authorization field, the answer to a login question, goes before any user information in
  // the address.
  if (authorization) {
    std::optional<BasicCredentials> answer = Basic_Decode(*authorization);
    if (!answer) return Refused("The login sent with the request is not well-formed.");
    r.answered = true;
    // An empty user name in the answer means an anonymous login.
    r.user = answer->user.empty() ? "anonymous" : answer->user;
    r.password = std::move(answer->password);
  } else if (!userinfo.empty()) {
    std::size_t colon = userinfo.find(':');
    r.user = Unescaped(userinfo.substr(0, colon));
    // Without a ':' the password stays unset, not empty.
    if (colon != std::string_view::npos) r.password = Unescaped(userinfo.substr(colon + 1));
  }
  if (!Ftp_SafeInCommand(r.user) || (r.password && !Ftp_SafeInCommand(*r.password))) {
    return Refused("The user name or password holds a line end or a NUL byte.");
  }
  return FtpRequestResult{std::move(r), {}};
}

}  // namespace kv
