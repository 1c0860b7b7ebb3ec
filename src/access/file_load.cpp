// The "file" protocol; see file_load.h.
#include "access/file_load.h"

#include <algorithm>

#include "access/file_type.h"
#include "access/load_request.h"
#include "access/local_delivery.h"
#include "access/url.h"
#include "access/url_record.h"
#include "core/dbcs.h"
#include "core/str.h"

namespace kv {

namespace {

// Only the ASCII letters count, so a drive letter is never a byte of a double-byte character or a
// locale-dependent letter.
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "/C:/dir" or "/C|" and nothing more: a drive path of an older URL.
bool IsDrivePath(std::string_view path) {
  // "/C|" and "/C:/dir" pass, while "/C:dir" fails because the byte after the drive mark must be
  // '/' or the end.
  return path.size() >= 3 && path[0] == '/' && IsLetter(path[1]) &&
         (path[2] == ':' || path[2] == '|') && (path.size() == 3 || path[3] == '/');
}

// C|/dir/a.htm becomes C:\dir\a.htm; C:\dir\ loses its last '\' but C:\ keeps it.
std::string DrivePathToFileName(std::string_view path) {
  std::string name;
  for (std::size_t i = 0; i < path.size();) {
    // A two-byte character is copied whole, so its second byte is never taken for a '|' or '/'.
    std::size_t n = Dbcs_CharLength(path, i);
    if (n == 2) {
      name.append(path.substr(i, 2));
    } else if (path[i] == '|') {
      name += ':';
    } else if (path[i] == '/') {
      name += '\\';
    } else {
      name += path[i];
    }
    i += n;
  }
  // Counting the backslashes keeps the root: "C:\dir\" has two and becomes "C:\dir", while "C:\"
  // has only one and stays.
  if (name.ends_with('\\') && std::count(name.begin(), name.end(), '\\') > 1) name.pop_back();
  return name;
}

bool IsLocalHost(std::string_view host) {
  return host.empty() || Str_EqualNoCase(host, "localhost") || File_IsDriveHost(host);
}

int Open(BrowserWindow* window, LocalDelivery& d) {
  LoadRequest& request = *d.request;
  request.content_length = 0;
  UrlRecord& url = *request.url;
  std::string host = Url_Resolve(url.current, "", URL_HOST);
  if (!IsLocalHost(host)) {
    // Another machine's file: fetched by FTP.
    UrlRecord_SetCurrent(url,
                         "ftp:" + url.current.substr(std::min<std::size_t>(5, url.current.size())));
    return LocalDelivery_Finish(d, kLoadMoved);
  }
  // The type is taken from the suffix of the URL's path before the file is opened.
  request.content_type =
      FileType_ForFileName(Url_Resolve(url.current, "", URL_PATH | URL_PUNCT),
                           &request.transfer_encoding, &request.content_type_parameter);
  std::optional<std::string> path = File_LocalPath(url.current);
  // The host is already known to be local here, so a missing name comes from an escaped NUL in the
  // path.
  if (!path) return LocalDelivery_Finish(d, kLoadNetworkFailure);
  return LocalDelivery_Open(window, d, *path);
}

}  // namespace

bool File_IsDriveHost(std::string_view host) {
  return host.size() == 2 && IsLetter(host[0]) && (host[1] == ':' || host[1] == '|');
}

std::optional<std::string> File_LocalPath(std::string_view url) {
  std::string host = Url_Resolve(url, "", URL_HOST);
  if (!IsLocalHost(host)) return std::nullopt;
  std::string path = Url_Resolve(url, "", URL_PATH | URL_PUNCT);
  if (File_IsDriveHost(host)) path.insert(0, "/" + host);
  std::optional<std::string> name = Url_UnescapeFileName(path);
  if (!name) return std::nullopt;
  // The leading '/' is dropped before the conversion, so the name begins with the drive letter.
  if (IsDrivePath(*name)) return DrivePathToFileName(std::string_view(*name).substr(1));
  return name;
}

int File_Load(BrowserWindow* window, int state, FrameDataPtr& data) {
  // The shared local-file state machine runs the load and calls Open to begin it.
  return LocalDelivery_Run(window, state, data, Open);
}

}  // namespace kv
