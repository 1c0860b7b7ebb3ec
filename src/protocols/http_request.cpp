// Building requests; see http_request.h.
#include "protocols/http_request.h"

#include <charconv>

#include "access/load_request.h"
#include "access/url.h"
#include "core/str.h"

namespace kv {

namespace {

// Indexed by a nibble: byte 0xE9 takes 'E' from its high four bits and '9' from its low four, so
// it is written as "%E9".
constexpr char kHex[] = "0123456789ABCDEF";

// "0.300" for a quality of 0.3, whatever the C locale says a decimal mark is.
std::string Quality(float q) {
  char buf[32];
  // to_chars ignores the locale, so 0.5 always becomes "0.500". A value whose fixed form with
  // three decimals does not fit in 32 bytes makes it fail, and the result is "0.000".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, q, std::chars_format::fixed, 3);
  if (ec != std::errc()) return "0.000";
  return std::string(buf, end);
}

// 24 bytes hold every value of a 64-bit size_t (at most 20 digits), with no locale grouping: 1234
// becomes "1234". Should to_chars still fail, the result is empty.
std::string Decimal(std::size_t n) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, ec == std::errc() ? end : buf);
}

// The URL without the "user:password@" of its host part.
std::string WithoutUserInfo(std::string_view url) {
  UrlParts parts = Url_Split(url);
  // Without a host part, as in a relative URL, the text is returned unchanged.
  if (!parts.host) return std::string(url);
  std::size_t at = parts.host->rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  // The host view points into url, so its offset is found by pointer difference. Everything before
  // it, the scheme and "//", is kept.
  std::size_t host_start = static_cast<std::size_t>(parts.host->data() - url.data());
  std::string out(url.substr(0, host_start));
  out += url.substr(host_start + at + 1);
  return out;
}

}  // namespace

// Bytes from 0x21 to 0x7E pass unchanged, '%' included, so escapes already in the text are not
// escaped twice: "a b" becomes "a%20b" and "a%20b" stays as it is.
std::string Http_EscapeForWire(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string Http_HostOf(std::string_view url) {
  // Everything up to the last '@' is cut, so a host part of "user:pw@host:8080" leaves
  // "host:8080".
  std::string host = Url_Resolve(url, "", URL_HOST);
  std::size_t at = host.rfind('@');
  if (at != std::string::npos) host.erase(0, at + 1);
  return host;
}

std::optional<std::string> Http_RefererFor(std::string_view referer) {
  if (referer.empty() || Str_StartsWithNoCase(referer, "file:")) return std::nullopt;
  return Http_EscapeForWire(WithoutUserInfo(referer));
}

void SetRequestLine(HttpMessage& message, std::string_view url, std::string_view method,
                    bool via_proxy, std::string_view proxy) {
  std::string wire = Http_EscapeForWire(url);
  // Escaping comes before the path is taken, so the path sent straight to a server is already
  // escaped. Through a proxy the whole escaped URL is the URI.
  message.uri = via_proxy ? wire : Url_Resolve(wire, "", URL_PATH | URL_PUNCT);
  message.method = method.empty() ? std::string_view("GET") : method;
  message.version = kHttpVersion;
  // The connection goes to the proxy's host when proxied, otherwise to the URL's own host.
  message.server = Http_HostOf(via_proxy ? proxy : url);
  message.via_proxy = via_proxy;
}

std::optional<HttpMessage> BuildHttpRequest(const HttpRequestInput& input) {
  if (input.url.empty()) return std::nullopt;
  HttpMessage m;
  const bool post = input.method == kMethodPost;
  // Only a POST carries a body. Without post_data it has none, and Content-length below says 0.
  if (post && input.post_data) m.body = std::string(*input.post_data);
  SetRequestLine(m, input.url, LoadRequest_MethodName(input.method), input.via_proxy, input.proxy);

  FormatAtom wanted = input.wanted_output ? input.wanted_output : Format_Atom(kFormatPresent);
  if (input.converters) {
    for (const auto& converter : input.converters->items) {
      // Only converters that produce the wanted format add an Accept line, one per converter, in
      // list order.
      if (converter->output != wanted) continue;
      HttpHeader& accept = Http_AppendHeader(m, "Accept", Format_Name(converter->input));
      // A quality of exactly 1 is sent without a q parameter. A quality of 0.5 adds q with the
      // value "0.500".
      if (converter->quality != 1.0f) {
        Http_AppendParam(accept, ";", "q", Quality(converter->quality));
      }
    }
  }
  Http_AppendHeader(m, "User-Agent", kHttpUserAgent);
  if (input.referer) {
    if (auto referer = Http_RefererFor(*input.referer)) Http_AppendHeader(m, "Referer", *referer);
  }
  if (input.via_proxy && input.no_cache) Http_AppendHeader(m, "Pragma", "no-cache");
  if (post) {
    Http_AppendHeader(m, "Content-type", Format_Name(input.post_type));
    // The length counts the body as built here, before Http_SetPostBody adds CR LF.
    Http_AppendHeader(m, "Content-length", Decimal(m.body ? m.body->size() : 0));
  }
  return m;
}

void Http_SetPostBody(HttpMessage& message, int method, std::optional<std::string_view> post_data) {
  // Other methods keep whatever body the message already has.
  if (method != kMethodPost) return;
  // Missing post data gives a body of just CR LF.
  std::string body(post_data.value_or(std::string_view()));
  body += "\r\n";
  message.body = std::move(body);
}

}  // namespace kv
