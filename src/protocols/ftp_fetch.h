// The FTP client: one "ftp:" request fetched for the proxy server, its answer an
// HTTP/1.0 response into a FetchSink.
//
//   - A path ending in '/' (other than the root) is a move to the same address
//     without it.
//   - Otherwise the client logs in (a kept connection of the same host, port and
//     user is used instead when there is one): the user of the request, or
//     "anonymous" and then "ftp"; a refused login or a password it does not know
//     is a 401 whose realm names the server, for the browser to ask its user.
//   - It opens a passive-mode data connection to the server's own address (the
//     address in the server's reply is never used, only its port), asks for the
//     file in binary (";type=a": ASCII) and passes it on as "200" with the length
//     the transfer reply gave and no type; when the path is no file it changes
//     into it as a directory and answers with the page of its sorted names.
//   - The transfer's completion reply is always read: a transfer the server
//     aborted fails even when its bytes all arrived (the answer's last block is
//     held back until then, so the browser never sees it whole), and only a
//     connection whose completion reply was read is kept for the next request.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/async.h"
#include "protocols/fetch_sink.h"

namespace kv {

struct FtpFetchInput {
  std::string method;  // only GET is served
  std::string host;    // as ParseTargetUrl keeps it
  std::uint16_t port = 21;
  std::string userinfo;                      // escaped "user:password", empty when none
  std::string path;                          // from the first '/', escaped
  std::optional<std::string> authorization;  // the request's Authorization field
};

// The fetch as a cooperative thread's first frame.
std::unique_ptr<FrameData> FtpFetch_New(FtpFetchInput input, std::unique_ptr<FetchSink> sink);
int Ftp_Fetch(BrowserWindow* window, int state, FrameDataPtr& data);

// The password an anonymous login gives.
inline constexpr std::string_view kFtpAnonymousPassword = "WWWuser@";

}  // namespace kv
