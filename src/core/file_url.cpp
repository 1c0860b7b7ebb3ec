// Local file names as "file:" URLs; see file_url.h.
#include "core/file_url.h"

#include "core/dbcs.h"

namespace kv {

std::string FileUrl_FromPath(std::string_view path) {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::string url = "file:///";
  url.reserve(url.size() + path.size());
  for (std::size_t i = 0; i < path.size();) {
    std::size_t n = Dbcs_CharLength(path, i);
    if (n == 2) {
      url.append(path.substr(i, 2));
    } else {
      char c = path[i];
      switch (c) {
        case ':':
          url += '|';
          break;
        case '\\':
          url += '/';
          break;
        case '%':
          url += "%25";
          break;
        case '#':
          url += "%23";
          break;
        case '?':
          url += "%3F";
          break;
        default:
          url += c;
      }
    }
    i += n;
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
