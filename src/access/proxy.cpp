// The proxy decision; see proxy.h.
#include "access/proxy.h"

#include <charconv>
#include <string>

#include "access/url.h"
#include "core/preferences.h"
#include "core/str.h"

namespace kv {

namespace {

// A port number, or -1 when the text is not one.
int PortOf(std::string_view digits) {
  int port = -1;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // Trailing characters, as in "80x", or empty text make it -1.
  if (ec != std::errc() || end != digits.data() + digits.size()) return -1;
  return port;
}

// Other schemes give 0, which Url_NoProxy then treats as 80.
int DefaultPort(std::string_view scheme) {
  if (Str_EqualNoCase(scheme, "http")) return 80;
  if (Str_EqualNoCase(scheme, "gopher")) return 70;
  if (Str_EqualNoCase(scheme, "ftp")) return 21;
  return 0;
}

bool IsSeparator(char c) {
  // Space, tab and every other control byte separate entries; bytes above 0x7F do not, since the
  // char is compared unsigned.
  return c == ',' || static_cast<unsigned char>(c) < '!';
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && Str_EqualNoCase(s.substr(s.size() - suffix.size()), suffix);
}

}  // namespace

bool Url_UseProxy(std::string_view url) {
  if (Prefs().proxy.empty()) return false;
  auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view scheme = url.substr(0, colon);
  bool proxied = Str_EqualNoCase(scheme, "http") || Str_EqualNoCase(scheme, "ftp") ||
                 Str_EqualNoCase(scheme, "gopher");
  // Only the scheme is checked here; the host and port checks are in Url_NoProxy.
  return proxied && !Url_NoProxy(url);
}

bool Url_NoProxy(std::string_view url) {
  const std::string& list = Prefs().no_proxy;
  if (list.empty()) return false;

  // The host the connection goes to: without a user name and password.
  std::string host = Url_Resolve(url, "", URL_HOST);
  if (auto at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
  int port = 0;
  if (auto colon = Url_PortColon(host); colon != std::string::npos) {
    port = PortOf(std::string_view(host).substr(colon + 1));
    host.resize(colon);
  } else {
    port = DefaultPort(Url_Resolve(url, "", URL_ACCESS));
  }
  // This also turns an explicit ":0" into 80.
  if (port == 0) port = 80;

  std::string_view rest = list;
  while (!rest.empty()) {
    std::size_t stop = 0;
    while (stop < rest.size() && !IsSeparator(rest[stop]))
      ++stop;
    std::string_view entry = rest.substr(0, stop);
    // std::min keeps the last entry, which has no separator after it, from moving the view past
    // its end.
    rest = rest.substr(std::min(stop + 1, rest.size()));
    // A run of separators ("a, b") holds no entry; an empty one would match every host.
    if (entry.empty()) continue;
    std::string_view name = entry;
    if (auto colon = Url_PortColon(entry); colon != std::string_view::npos) {
      name = entry.substr(0, colon);
      // An entry with a port must match it exactly: with the example above, "a.com:8080" passes
      // and "a.com:80" is skipped.
      if (PortOf(entry.substr(colon + 1)) != port) continue;
    }
    if (EndsWithNoCase(host, name)) return true;
  }
  return false;
}

}  // namespace kv
