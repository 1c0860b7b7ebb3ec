// Local file names as "file:" URLs; see file_url.h.
#include "core/file_url.h"

#include "core/dbcs.h"

namespace kv {

namespace {

// A drive path: a letter and a colon.
bool IsDrivePath(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Bytes that would end or change the path part of a URL.
bool EndsAPath(char c) {
  auto b = static_cast<unsigned char>(c);
  return b <= 0x20 || b == 0x7F || c == '%' || c == '#' || c == '?';
}

}  // namespace

std::string FileUrl_FromPath(std::string_view path) {
  bool drive = IsDrivePath(path);
  if (!drive && !path.empty() && path.front() == '/') path.remove_prefix(1);
  std::string url = "file:///";
  url.reserve(url.size() + path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    // No second byte of a Shift-JIS character is below 0x40, so the bytes escaped
    // here are always characters of their own; this also holds for a UTF-8 name.
    if (EndsAPath(c)) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      auto b = static_cast<unsigned char>(c);
      url += '%';
      url += kHex[b >> 4];
      url += kHex[b & 0x0F];
    } else if (Dbcs_IsLead(c) && i + 1 < path.size() && !EndsAPath(path[i + 1])) {
      url += c;
      url += path[++i];  // never taken for '\\'
    } else if (drive && c == ':') {
      url += '|';
    } else if (drive && c == '\\') {
      url += '/';
    } else {
      url += c;
    }
  }
  return url;
}

bool FileUrl_IsAbsolutePath(std::string_view path) {
  if (!path.empty() && path.front() == '/') return true;
  return path.size() >= 3 && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

bool FileUrl_EndsWithSeparator(std::string_view path) {
  // The last character decides, read whole: the second byte of a double-byte
  // character may be the byte of a backslash.
  bool separated = false;
  for (std::size_t i = 0; i < path.size();) {
    std::size_t n = Dbcs_CharLength(path, i);
    separated = n == 1 && (path[i] == '/' || path[i] == '\\');
    i += n;
  }
  return separated;
}

std::string FileUrl_JoinPath(std::string_view directory, std::string_view name) {
  std::string joined(directory);
  if (!FileUrl_EndsWithSeparator(directory)) joined += '/';
  joined.append(name);
  return joined;
}

}  // namespace kv
