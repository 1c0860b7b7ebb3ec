// The forms of a URL that are shown to the user; see url.h.
#include "access/url.h"

#include <optional>
#include <utility>

#include "core/dbcs.h"

namespace kv {

namespace {

constexpr std::size_t kShortMax = 48;

// Whether the byte at `at` is the second byte of a double-byte character.
bool IsTrailByte(std::string_view s, std::size_t at) {
  std::size_t i = 0;
  while (i < at)
    i += Dbcs_IsLead(s[i]) ? 2 : 1;
  return i > at;
}

// Where the password of "user:password@" lies in `url` (offset and length), if
// it has one.
std::optional<std::pair<std::size_t, std::size_t>> PasswordSpan(std::string_view url) {
  UrlParts parts = Url_Split(url);
  if (!parts.host) return std::nullopt;
  std::string_view host = parts.host->substr(0, parts.host->find('?'));
  auto at = host.rfind('@');
  if (at == std::string_view::npos) return std::nullopt;
  auto colon = host.substr(0, at).find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::size_t offset = static_cast<std::size_t>(host.data() - url.data());
  return std::pair{offset + colon + 1, at - colon - 1};
}

}  // namespace

std::string Url_ForDisplay(std::string_view url) {
  std::string shown(url);
  if (auto span = PasswordSpan(url)) shown.replace(span->first, span->second, "****");
  return shown;
}

std::string Url_WithoutPassword(std::string_view url) {
  std::string kept(url);
  // The colon goes with the password: "user:secret@host" keeps "user@host".
  if (auto span = PasswordSpan(url)) kept.erase(span->first - 1, span->second + 1);
  return kept;
}

std::string Url_ShortForDisplay(std::string_view url) {
  std::string shown = Url_ForDisplay(url);
  if (shown.size() <= kShortMax) return shown;

  // Scheme and host, then as much of the end of the path as fits; the first path
  // segment always goes.
  std::string front = Url_Resolve(shown, "", URL_ACCESS | URL_HOST | URL_PUNCT);
  std::string path = Url_Resolve(shown, "", URL_PATH);
  if (front.size() < kShortMax) {
    for (auto slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      if (front.size() + (path.size() - slash) + 4 <= kShortMax) {
        return front + "/..." + path.substr(slash);
      }
    }
  }

  std::size_t from = shown.size() - (kShortMax - 3);
  if (IsTrailByte(shown, from)) ++from;
  return "..." + shown.substr(from);
}

}  // namespace kv
