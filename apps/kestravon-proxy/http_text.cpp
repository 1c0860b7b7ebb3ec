// HTTP text helpers; see http_text.h.
#include "http_text.h"

#include <charconv>

namespace kv::proxy {

// Text helpers for HTTP heads: ASCII comparison without case, trimming, finding where a head ends,
// splitting it into lines and printing numbers. HeadEnd and SplitLines take bare LF as well as CR
// LF, and Trim drops a trailing CR, so a head with either line ending is read the same way.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::size_t HeadEnd(std::string_view s, std::size_t from) {
  std::size_t crlf = s.find("\r\n\r\n", from);
  std::size_t lf = s.find("\n\n", from);
  std::size_t end = std::string_view::npos;
  if (crlf != std::string_view::npos) end = crlf + 4;
  // When both terminators are present the earlier end wins: "a\n\nb\r\n\r\n" ends at 3.
  if (lf != std::string_view::npos && (end == std::string_view::npos || lf + 2 < end)) end = lf + 2;
  return end;
}

std::vector<std::string_view> SplitLines(std::string_view head) {
  std::vector<std::string_view> lines;
  while (!head.empty()) {
    std::size_t nl = head.find('\n');
    std::string_view line = head.substr(0, nl);
    // A CR is stripped only before the LF; a last line with no LF is kept as it is.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    head.remove_prefix(nl + 1);
  }
  return lines;
}

std::string Decimal(std::uint64_t value) {
  char buf[24];
  // 24 characters hold any 64-bit value (at most 20 digits), so to_chars has room.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, end);
}

}  // namespace kv::proxy
