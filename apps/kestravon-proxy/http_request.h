// The request the browser pokes into a conversation, and the request the proxy
// sends upstream for it.
//
// The browser writes an HTTP/1.0 request in proxy form ("GET http://host:port/path
// HTTP/1.0", headers, an optional body of Content-Length bytes). The poked blocks
// are one byte stream; RequestAssembler collects them until the request is whole
// and then parses it. The absolute URL is split here by a small parser of the
// proxy's own (scheme, host, port, path), which is all the proxy needs to know
// where to connect.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::proxy {

// Limits on what a browser may send.
inline constexpr std::size_t kMaxRequestHead = 64 * 1024;
inline constexpr std::size_t kMaxRequestBody = 16 * 1024 * 1024;

struct TargetUrl {
  std::string scheme;  // lower case
  std::string host;    // as written (names are matched without regard to case later)
  std::uint16_t port = 80;
  bool port_given = false;
  std::string path;  // from the first '/', never empty; without the fragment
  // The "user:password" before the host, as the address has it (escaped). Only an
  // FTP login uses it; it is never sent on to an http server nor logged.
  std::string userinfo;
};

// Whether the proxy fetches addresses of this scheme: http itself, ftp and gopher
// with clients of its own.
bool ProxyServesScheme(std::string_view scheme);

// Splits an absolute URL. nullopt when it is not one the proxy can serve: no
// "scheme://", an empty or malformed host, a port outside 1..65535.
std::optional<TargetUrl> ParseTargetUrl(std::string_view url);

struct ProxyRequest {
  std::string method;
  std::string url;
  TargetUrl target;
  std::string version;  // "HTTP/1.0"; empty for a simple request
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// Why a request is refused, as the status line of the answer.
struct RequestError {
  int status;  // 400, 413, 501
  std::string reason;
};

class RequestAssembler {
 public:
  enum class State { kIncomplete, kComplete, kFailed };

  // Takes the next poked bytes.
  State Feed(std::string_view bytes);
  State state() const { return state_; }
  const ProxyRequest& request() const { return request_; }
  const RequestError& error() const { return error_; }

 private:
  State Fail(int status, std::string reason);
  State ParseHead(std::string_view head);

  std::string buffer_;
  std::size_t head_end_ = 0;  // where the body starts, once the head is whole
  std::size_t scanned_ = 0;   // how far the search for the head's end has looked
  std::size_t body_length_ = 0;
  State state_ = State::kIncomplete;
  ProxyRequest request_;
  RequestError error_{0, {}};
};

// The request to send to the origin server: HTTP/1.0, the path only, the browser's
// headers without hop-by-hop ones and without any credentials meant for a proxy,
// the URL's host as Host, and "Connection: close".
std::string BuildUpstreamRequest(const ProxyRequest& request);

// The URL for logs: scheme, host, port and path, with no user name, password or
// query.
std::string LoggableUrl(const TargetUrl& target);

}  // namespace kv::proxy
