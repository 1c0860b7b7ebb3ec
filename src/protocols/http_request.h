// Building an HTTP/1.0 request: the request line (the whole URL through the proxy,
// the path and query to a server directly), one Accept line per converter that
// gives the wanted output, the User-Agent, the Referer, Pragma for a reload that the
// proxy must not answer from its cache, and the type and length of POST data.
//
// What goes on the wire is made safe here: control bytes, spaces and bytes 0x80
// and above in the request URI and the Referer are percent-escaped, a Referer never
// carries "user:password@" and none is sent for a local file, and the host a
// connection goes to never includes a user name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "access/converter.h"
#include "access/format.h"
#include "protocols/http_message.h"

namespace kv {

inline constexpr std::string_view kHttpVersion = "HTTP/1.0";
inline constexpr std::string_view kHttpUserAgent = "KESTRAVON/1.0001 Win32 /9";

// Everything a request is built from.
struct HttpRequestInput {
  std::string_view url;  // the address fetched, without an anchor
  bool via_proxy = false;
  std::string_view proxy;  // the proxy URL, used when via_proxy
  int method = 0;          // as LoadRequest::method
  const ConverterList* converters = nullptr;
  FormatAtom wanted_output = 0;  // 0: "www/present"
  std::optional<std::string_view> referer;
  std::optional<std::string_view> post_data;
  FormatAtom post_type = 0;
  bool no_cache = false;  // send "Pragma: no-cache" (through the proxy only)
};

// The request, or nullopt when it cannot be built (no URL).
std::optional<HttpMessage> BuildHttpRequest(const HttpRequestInput& input);

// Just before sending: a POST's body becomes its data followed by CR LF, which
// "Content-length" does not count. Set afresh for every send, so a request sent
// again does not collect a second line end.
void Http_SetPostBody(HttpMessage& message, int method, std::optional<std::string_view> post_data);

// Fills method, uri, version and server from the URL (also for modules that
// redirect a request).
void SetRequestLine(HttpMessage& message, std::string_view url, std::string_view method,
                    bool via_proxy, std::string_view proxy);

// Bytes that may not stand on a request line or in a header (controls, space, DEL,
// 0x80 and above) as "%XX".
std::string Http_EscapeForWire(std::string_view text);
// The host and port of a URL, without any "user:password@".
std::string Http_HostOf(std::string_view url);
// What a referring document's URL may say to a server: nothing for a local file,
// otherwise the URL without "user:password@", escaped for the wire.
std::optional<std::string> Http_RefererFor(std::string_view referer);

}  // namespace kv
