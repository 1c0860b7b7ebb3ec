// Text helpers on URLs and header values: trimming, comparing, tokenising, local
// paths and the typed-URL clean-up; see url.h.
#include "access/url.h"

#include "core/dbcs.h"
#include "core/file_url.h"

namespace kv {

namespace {

int Upper(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The value is taken as a signed char, so bytes above 0x7F compare as negative, e.g. 0x82 gives
  // -126 and sorts before any ASCII byte.
  return static_cast<signed char>(c);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string_view Url_Strip(std::string_view s) {
  while (!s.empty() && IsBlank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

int Url_CompareNoCase(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  for (; i < a.size() && i < b.size(); ++i) {
    int x = Upper(a[i]);
    int y = Upper(b[i]);
    if (x != y) return x - y;
  }
  if (a.size() == b.size()) return 0;
  // The loop stopped at the end of the shorter string: "abc" against "AB" gives 1, "ab" against
  // "ABC" gives -1.
  return i == b.size() ? 1 : -1;
}

int Url_CompareNoCaseN(std::string_view a, std::string_view b, int n) {
  for (std::size_t i = 0; static_cast<int>(i) < n; ++i) {
    // At the end of either string the raw bytes are compared, with 0 for the one that ended: "ab"
    // against "abc" with n = 5 gives 0 - 'c' = -99, and two equal strings shorter than n give 0.
    if (i == a.size() || i == b.size()) {
      int x = i < a.size() ? static_cast<signed char>(a[i]) : 0;
      int y = i < b.size() ? static_cast<signed char>(b[i]) : 0;
      return x - y;
    }
    int x = Upper(a[i]);
    int y = Upper(b[i]);
    if (x != y) return x - y;
  }
  return 0;
}

std::optional<std::string_view> Url_NextField(std::string_view& cursor) {
  std::size_t i = 0;
  while (i < cursor.size() && static_cast<unsigned char>(cursor[i]) < '!')
    ++i;
  if (i == cursor.size()) {
    cursor = cursor.substr(i);
    return std::nullopt;
  }
  std::size_t start = i;
  std::size_t end = i;
  if (cursor[i] == '"') {
    start = end = i + 1;
    while (end < cursor.size() && cursor[end] != '"')
      end += cursor[end] == '\\' ? 2 : 1;
    // An unclosed quote, or a backslash as the last byte, can take `end` past the text; the field
    // then runs to the end.
    end = std::min(end, cursor.size());
  } else {
    while (end < cursor.size() && static_cast<unsigned char>(cursor[end]) > ' ')
      ++end;
  }
  std::string_view field = cursor.substr(start, end - start);
  // Moves past the closing quote or the blank that ended the field, or to the end when there is
  // none.
  cursor = cursor.substr(std::min(end + 1, cursor.size()));
  return field;
}

void Url_FromLocalPath(std::string& path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    // The second byte of a double-byte character is skipped, so a trail byte equal to '\' or ':'
    // is never changed.
    if (Dbcs_IsLead(path[i])) {
      ++i;
    } else if (path[i] == ':') {
      path[i] = '|';
    } else if (path[i] == '\\') {
      path[i] = '/';
    }
  }
}

std::string Url_FromLocalFile(std::string_view path) {
  return FileUrl_FromPath(path);
}

void Url_Normalise(std::string& url) {
  auto colon = url.find(':');
  if (colon != std::string::npos && Url_IsScheme(std::string_view(url).substr(0, colon))) {
    for (std::size_t i = 0; i < colon; ++i) {
      if (url[i] >= 'A' && url[i] <= 'Z') url[i] = static_cast<char>(url[i] - 'A' + 'a');
    }
  }
  if (url.starts_with("http://") && url.find('/', 7) == std::string::npos) url += '/';
}

}  // namespace kv
