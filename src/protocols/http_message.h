// HTTP messages: one record serves a request and a response, and it is what the
// security modules see and change. A header keeps its name, the first token of its
// value and the parameters after it (each with the "," or ";" that preceded it), so
// that a challenge such as "WWW-Authenticate: Basic realm=x" can be matched by its
// scheme and its first parameter.
//
// SerializeHttpMessage writes a request as it goes on the wire. It refuses a
// message in which any part of the request line or of a header holds a CR, LF or
// NUL byte: such a byte would end the line early and let the rest pose as headers
// of its own, whoever put it there (a URL, a referring page, a module).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct HttpParam {
  std::optional<std::string> separator;  // "," or ";" before it in the text
  std::optional<std::string> name;
  std::optional<std::string> value;
  std::vector<HttpParam> children;  // written out after it; the parser never fills it
};

struct HttpHeader {
  std::string name;
  // The first token of the field value; none when the value is made of
  // parameters only.
  std::optional<std::string> value;
  std::vector<HttpParam> params;
  // The whole field value as received (parsed headers only): for values that are
  // not tokens and parameters, such as the URL of a Location.
  std::optional<std::string> raw;
};

struct HttpMessage {
  std::vector<HttpHeader> headers;  // in order
  std::string method;               // "GET", "POST"; empty in a response
  std::string uri;                  // the request URI
  std::string version;              // "HTTP/1.0"
  // Where the request goes: the host (and ":port") of the proxy URL through the
  // proxy, else of the URL. Not sent as a header.
  std::string server;
  std::optional<std::string> body;  // POST data
  bool via_proxy = false;
};

// An empty text is stored as none, as every field of these records is.
std::optional<std::string> Http_Text(std::string_view text);

// The first header of that name, letter case ignored; null when there is none.
HttpHeader* Http_FindHeader(HttpMessage& message, std::string_view name);
const HttpHeader* Http_FindHeader(const HttpMessage& message, std::string_view name);
// Appends a header with a value token (none when `value` is empty).
HttpHeader& Http_AppendHeader(HttpMessage& message, std::string_view name, std::string_view value);
// Appends a parameter; empty texts are stored as none.
HttpParam& Http_AppendParam(HttpHeader& header, std::string_view separator, std::string_view name,
                            std::string_view value);

// The request text: the request line, each header ("name: token; p=v, q"), the
// empty line and the body. nullopt when a part holds CR, LF or NUL.
std::optional<std::string> SerializeHttpMessage(const HttpMessage& message);

}  // namespace kv
