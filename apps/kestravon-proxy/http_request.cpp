// Assembling and rewriting the browser's request; see http_request.h.
#include "http_request.h"

#include <charconv>

#include "http_text.h"

namespace kv::proxy {

namespace {

// Parses the browser's proxy-form request and rewrites it for the origin server.
// RequestAssembler::Feed collects poked bytes until HeadEnd finds the blank line. ParseHead then
// splits the request line, runs ParseTargetUrl on the absolute URL, and records the headers and
// Content-Length, and Feed waits for that many body bytes. BuildUpstreamRequest turns the finished
// ProxyRequest into an HTTP/1.0 request with only the path, a Host taken from the URL and the
// hop-by-hop headers dropped. Every refusal goes through Fail, which keeps the status and reason
// and leaves the assembler in kFailed, so later Feed calls return at once.
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // The punctuation an HTTP token may hold besides letters and digits; method and header names are
  // checked against it.
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view s) {
  // An empty name is refused, so a request line that starts with a space or a header line such as
  // ": x" fails.
  if (s.empty()) return false;
  for (char c : s)
    if (!IsTokenChar(c)) return false;
  return true;
}

// Only letters, digits, '-', '.' and '_' pass, so a host with percent-escapes or non-ASCII bytes
// is refused.
bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

// The text of an IPv6 address: hex digits, colons, and the dots of an IPv4 tail.
bool IsIpv6Char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
         c == '.';
}

// Control characters and spaces have no place in a URL on the request line.
bool IsUrlSafe(std::string_view s) {
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    // 0x20 and below covers every C0 control and the space, and 0x7f is DEL; bytes from 0x80 up
    // pass.
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

// Headers that concern only the connection to the proxy, never the origin server.
bool IsHopByHop(std::string_view name, const std::vector<std::string>& named_in_connection) {
  // "host" is here because BuildUpstreamRequest writes its own Host from the URL, and the
  // browser's copy would repeat it.
  static const char* const kHop[] = {"connection",
                                     "proxy-connection",
                                     "keep-alive",
                                     "proxy-authorization",
                                     "proxy-authenticate",
                                     "te",
                                     "trailer",
                                     "transfer-encoding",
                                     "upgrade",
                                     "host"};
  for (const char* h : kHop)
    if (EqualNoCase(name, h)) return true;
  // Names listed in Connection or Proxy-Connection are dropped too, compared without regard to
  // case.
  for (const auto& n : named_in_connection)
    if (EqualNoCase(name, n)) return true;
  return false;
}

}  // namespace

bool ProxyServesScheme(std::string_view scheme) {
  return scheme == "http" || scheme == "ftp" || scheme == "gopher";
}

std::optional<TargetUrl> ParseTargetUrl(std::string_view url) {
  TargetUrl t;
  std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  for (char c : url.substr(0, colon)) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '+' || c == '-' || c == '.';
    if (!ok) return std::nullopt;
    t.scheme.push_back(Lower(c));
  }
  std::string_view rest = url.substr(colon + 1);
  if (!rest.starts_with("//")) return std::nullopt;
  rest.remove_prefix(2);
  // The authority ends at the first '/', '?' or '#', or at the end: "h:8080?q" gives the authority
  // "h:8080" and the rest "?q".
  std::size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  // A user name and password are the origin server's business, sent (if at all) as
  // an Authorization header; they never travel in the request line.
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    // rfind makes the last '@' the split, so "u:p@ss@h" gives the userinfo "u:p@ss" and the host
    // "h".
    t.userinfo = authority.substr(0, at);
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  // An IPv6 literal is in brackets ("[::1]:8080"); its colons are not the port's.
  const std::size_t close = authority.starts_with('[') ? authority.find(']') : 0;
  // A '[' with no ']' is refused.
  if (close == std::string_view::npos) return std::nullopt;
  // A colon counts as the port's only past the bracket: in "[::1]:8080" close is 4 and the last
  // colon is at 5, while in "[::1]" the last colon is at 2, so there is no port.
  if (std::size_t pc = authority.rfind(':'); pc != std::string_view::npos && pc > close) {
    host = authority.substr(0, pc);
    std::string_view digits = authority.substr(pc + 1);
    // "h:" with no digits leaves the default port 80, port_given false and the host "h".
    if (!digits.empty()) {
      unsigned value = 0;
      // A sign, trailing text ("80x"), overflow, 0 and anything above 65535 are all refused.
      auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      if (ec != std::errc() || ptr != digits.data() + digits.size() || value == 0 ||
          value > 65535) {
        return std::nullopt;
      }
      t.port = static_cast<std::uint16_t>(value);
      t.port_given = true;
    }
  }
  if (host.empty() || host.size() > 255) return std::nullopt;
  if (close > 0) {
    // Kept with its brackets: the Host header and the look-up take it so.
    if (close + 1 != host.size() || host.size() < 3) return std::nullopt;
    // Only the characters between the brackets are checked; how the colons are laid out is not.
    for (char c : host.substr(1, close - 1))
      if (!IsIpv6Char(c)) return std::nullopt;
  } else {
    for (char c : host)
      if (!IsHostChar(c)) return std::nullopt;
  }
  t.host = host;
  // The fragment is dropped and the query kept.
  std::string_view path = rest.substr(0, rest.find('#'));
  if (path.empty() || path[0] != '/') {
    t.path = "/";
    t.path += path;
  } else {
    t.path = path;
  }
  return t;
}

// Clearing the buffer frees it; the assignment yields kFailed, so callers can return it directly.
RequestAssembler::State RequestAssembler::Fail(int status, std::string reason) {
  error_ = {status, std::move(reason)};
  buffer_.clear();
  return state_ = State::kFailed;
}

RequestAssembler::State RequestAssembler::Feed(std::string_view bytes) {
  if (state_ != State::kIncomplete) return state_;
  buffer_.append(bytes);
  if (head_end_ == 0) {
    // Look only at what is new (and the three bytes before it), so that a request
    // fed a byte at a time is not searched over and over.
    std::size_t from = scanned_ > 3 ? scanned_ - 3 : 0;
    scanned_ = buffer_.size();
    std::size_t end = HeadEnd(buffer_, from);
    if (end == std::string::npos) {
      // With no blank line yet, a buffer past the limit is refused, so a head that never ends
      // cannot grow without bound.
      if (buffer_.size() > kMaxRequestHead) return Fail(400, "The request header is too long.");
      return state_;
    }
    // One large feed can hold the terminator beyond the limit; end counts the terminator's bytes
    // too.
    if (end > kMaxRequestHead) return Fail(400, "The request header is too long.");
    head_end_ = end;
    // ParseHead sets body_length_; on failure it has already set the state, and the state is
    // returned.
    if (ParseHead(std::string_view(buffer_).substr(0, end)) == State::kFailed) return state_;
  }
  if (buffer_.size() - head_end_ > body_length_) {
    // Bytes beyond the announced body belong to nothing: the browser sends one
    // request per connection.
    buffer_.resize(head_end_ + body_length_);
  }
  // The body is not all here yet.
  if (buffer_.size() - head_end_ < body_length_) return state_;
  request_.body = buffer_.substr(head_end_);
  buffer_.clear();
  return state_ = State::kComplete;
}

RequestAssembler::State RequestAssembler::ParseHead(std::string_view head) {
  // The terminator leaves empty lines at the end, and they are removed so the last line is a
  // header.
  std::vector<std::string_view> lines = SplitLines(head);
  while (!lines.empty() && lines.back().empty())
    lines.pop_back();
  if (lines.empty()) return Fail(400, "The request is empty.");

  std::string_view line = lines[0];
  std::size_t sp1 = line.find(' ');
  if (sp1 == std::string_view::npos) return Fail(400, "The request line is malformed.");
  std::string_view method = line.substr(0, sp1);
  std::string_view rest = line.substr(sp1 + 1);
  std::size_t sp2 = rest.find(' ');
  std::string_view url = rest.substr(0, sp2);
  std::string_view version = sp2 == std::string_view::npos ? "" : rest.substr(sp2 + 1);
  if (!IsToken(method) || url.empty() || !IsUrlSafe(url) ||
      (!version.empty() && !version.starts_with("HTTP/"))) {
    return Fail(400, "The request line is malformed.");
  }
  // A URL that cannot be parsed gets 400; a parsable one of a scheme the proxy does not fetch
  // (https, say) gets 501.
  auto target = ParseTargetUrl(url);
  if (!target) return Fail(400, "The address is not one this proxy can serve.");
  if (!ProxyServesScheme(target->scheme)) {
    return Fail(501, "This proxy does not serve \"" + target->scheme + "\" addresses yet.");
  }
  request_.method = method;
  request_.url = url;
  request_.target = std::move(*target);
  request_.version = version;

  std::optional<std::size_t> length;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view h = lines[i];
    if (h.empty()) continue;
    // A continuation line before any header falls through to the check below and is refused, since
    // a space is not a token character.
    if ((h[0] == ' ' || h[0] == '\t') && !request_.headers.empty()) {
      // A continuation line belongs to the header before it.
      request_.headers.back().second += ' ';
      request_.headers.back().second += Trim(h);
      continue;
    }
    std::size_t colon = h.find(':');
    if (colon == std::string_view::npos || !IsToken(h.substr(0, colon))) {
      return Fail(400, "A request header is malformed.");
    }
    std::string_view name = h.substr(0, colon);
    std::string_view value = Trim(h.substr(colon + 1));
    // SplitLines splits on LF only and Trim removes just the end CR, so a CR inside a value is
    // still here and is refused.
    if (value.find('\r') != std::string_view::npos)
      return Fail(400, "A request header is malformed.");
    if (EqualNoCase(name, "Content-Length")) {
      std::size_t n = 0;
      auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      // Repeats with the same value are accepted and differing ones refused; an empty value, a
      // sign or trailing text is refused too.
      if (ec != std::errc() || ptr != value.data() + value.size() || value.empty() ||
          (length && *length != n)) {
        return Fail(400, "The request's Content-Length is not valid.");
      }
      length = n;
    }
    // Content-Length stays in the headers and is forwarded upstream.
    request_.headers.emplace_back(name, value);
  }
  if (length && *length > kMaxRequestBody) return Fail(413, "The request body is too large.");
  // With no Content-Length there is no body, and Feed drops any bytes after the head.
  body_length_ = length.value_or(0);
  return state_;
}

std::string BuildUpstreamRequest(const ProxyRequest& request) {
  // Both headers are read as comma lists: "Connection: keep-alive, X-Foo" drops "keep-alive" and
  // "X-Foo" from the forwarded headers.
  std::vector<std::string> named_in_connection;
  for (const auto& [name, value] : request.headers) {
    if (!EqualNoCase(name, "Connection") && !EqualNoCase(name, "Proxy-Connection")) continue;
    std::string_view v = value;
    while (!v.empty()) {
      std::size_t comma = v.find(',');
      std::string_view token = Trim(v.substr(0, comma));
      if (!token.empty()) named_in_connection.emplace_back(token);
      if (comma == std::string_view::npos) break;
      v.remove_prefix(comma + 1);
    }
  }
  // The browser's version is not used; upstream always gets HTTP/1.0 and the path with its query.
  std::string out = request.method + " " + request.target.path + " HTTP/1.0\r\n";
  out += "Host: " + request.target.host;
  if (request.target.port_given && request.target.port != 80) {
    out += ":" + Decimal(request.target.port);
  }
  out += "\r\n";
  for (const auto& [name, value] : request.headers) {
    if (IsHopByHop(name, named_in_connection)) continue;
    out += name + ": " + value + "\r\n";
  }
  // The server then closes after its answer, which is how the fetch finds the end.
  out += "Connection: close\r\n\r\n";
  out += request.body;
  return out;
}

std::string LoggableUrl(const TargetUrl& target) {
  std::string path = target.path.substr(0, target.path.find('?'));
  return target.scheme + "://" + target.host + ":" + Decimal(target.port) + path;
}

}  // namespace kv::proxy
