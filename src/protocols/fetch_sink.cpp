// The responses of the proxy server's own clients; see fetch_sink.h.
#include "protocols/fetch_sink.h"

#include <charconv>

#include "protocols/html_page.h"

namespace kv {

std::string Fetch_Head(int status, std::string_view reason, std::string_view fields,
                       std::optional<std::uint64_t> length) {
  // 24 bytes hold every int and every 64-bit value in decimal, so to_chars has room.
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, status);
  std::string head = "HTTP/1.0 ";
  head.append(digits, ec == std::errc() ? end : digits);
  head += ' ';
  head += reason;
  head += "\r\n";
  // Fields are copied as given, so each must already end in CRLF.
  head += fields;
  if (length) {
    auto [lend, lec] = std::to_chars(digits, digits + sizeof digits, *length);
    head += "Content-Length: ";
    head.append(digits, lec == std::errc() ? lend : digits);
    head += "\r\n";
  }
  head += "\r\n";
  return head;
}

std::string Fetch_Page(int status, std::string_view reason, std::string_view fields,
                       std::string_view title, std::string_view text) {
  // The title serves as both the page title and the H1 heading.
  HtmlPage page(title);
  page.Element("H1", title);
  page.Element("P", text);
  std::string body = page.Finish();
  std::string all(fields);
  all += "Content-Type: text/html\r\n";
  // Content-Type goes after the caller's fields, and the Content-Length is the exact size of the
  // finished body.
  return Fetch_Head(status, reason, all, body.size()) + body;
}

}  // namespace kv
