// Fuzz target: arbitrary bytes as an FTP server's control and data connections
// and as the parts of an "ftp:" request, in pieces whose size the input chooses.
// Nothing may crash, the readers keep their bounds, and a request that is
// accepted holds nothing that could end a command.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "protocols/basic_credentials.h"
#include "protocols/ftp_listing.h"
#include "protocols/ftp_reply.h"
#include "protocols/ftp_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t piece = data[0] % 13 + 1;
  std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);

  kv::FtpReplyReader replies;
  kv::FtpListing listing;
  for (std::size_t at = 0; at < in.size(); at += piece) {
    std::string_view part = in.substr(at, piece);
    replies.Feed(part);
    listing.Feed(part);
    while (auto reply = replies.Next()) {
      if (reply->code < 100 || reply->code > 599 || reply->text.size() > kv::kFtpReplyLineMax) {
        __builtin_trap();
      }
      kv::FtpPassive passive = kv::Ftp_PassivePort(reply->text);
      if (passive.kind == kv::FtpPassive::Kind::kPort && passive.port == 0) __builtin_trap();
      auto length = kv::Ftp_TransferLength(reply->text);
      if (length && *length > kv::kFtpMaxLength) __builtin_trap();
    }
  }
  listing.Finish();
  for (const std::string& name : listing.Sorted()) {
    if (name.empty() || name.size() > kv::kFtpListingLineMax) __builtin_trap();
  }
  kv::FtpListing_Page("ftp://h/pub", listing);

  // The same bytes as the parts of a request: user, password and path.
  std::size_t third = in.size() / 3;
  auto request = kv::Ftp_ParseRequest("h", 21, in.substr(0, third), in.substr(third, third),
                                      kv::Basic_Encode(in.substr(2 * third), in.substr(third)));
  if (request.request &&
      (!kv::Ftp_SafeInCommand(request.request->path) ||
       !kv::Ftp_SafeInCommand(request.request->user) ||
       (request.request->password && !kv::Ftp_SafeInCommand(*request.request->password)))) {
    __builtin_trap();
  }
  kv::Basic_Decode(in);
  return 0;
}
