// The "file" protocol; see file_load.h.
#include "access/file_load.h"

#include <algorithm>
#include <array>
#include <climits>

#include "access/body_copy.h"
#include "access/converter.h"
#include "access/file_type.h"
#include "access/load_request.h"
#include "access/load_run.h"
#include "access/net_to_text.h"
#include "access/progress.h"
#include "access/protocol.h"
#include "access/url.h"
#include "access/url_record.h"
#include "core/dbcs.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/status.h"
#include "core/str.h"
#include "platform/local_file.h"

namespace kv {

namespace {

constexpr std::size_t kBlockSize = 4096;

enum FileLoadState { kStartup = 2, kReading = 3 };

struct FileLoadData : LoadData {
  using LoadData::LoadData;
  std::unique_ptr<platform::LocalFile> file;
  StreamPtr stream;
  std::int64_t delivered = 0;
};

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "/C:/dir" or "/C|" and nothing more: a drive path of an older URL.
bool IsDrivePath(std::string_view path) {
  return path.size() >= 3 && path[0] == '/' && IsLetter(path[1]) &&
         (path[2] == ':' || path[2] == '|') && (path.size() == 3 || path[3] == '/');
}

// C|/dir/a.htm becomes C:\dir\a.htm; C:\dir\ loses its last '\' but C:\ keeps it.
std::string DrivePathToFileName(std::string_view path) {
  std::string name;
  for (std::size_t i = 0; i < path.size();) {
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
  if (name.ends_with('\\') && std::count(name.begin(), name.end(), '\\') > 1) name.pop_back();
  return name;
}

bool IsLocalHost(std::string_view host) {
  return host.empty() || Str_EqualNoCase(host, "localhost") || File_IsDriveHost(host);
}

int Finish(FileLoadData& d, int result) {
  *d.result = result;
  d.file.reset();
  return STATE_DONE;
}

int Open(BrowserWindow* window, FileLoadData& d) {
  LoadRequest& request = *d.request;
  request.content_length = 0;
  UrlRecord& url = *request.url;
  std::string host = Url_Resolve(url.current, "", URL_HOST);
  if (!IsLocalHost(host)) {
    // Another machine's file: fetched by FTP.
    UrlRecord_SetCurrent(url,
                         "ftp:" + url.current.substr(std::min<std::size_t>(5, url.current.size())));
    return Finish(d, kLoadMoved);
  }
  request.content_type =
      FileType_ForFileName(Url_Resolve(url.current, "", URL_PATH | URL_PUNCT),
                           &request.transfer_encoding, &request.content_type_parameter);
  std::optional<std::string> path = File_LocalPath(url.current);
  if (!path) return Finish(d, kLoadNetworkFailure);

  platform::FileStatus status = platform::FileStatus::kMissing;
  d.file = platform::OpenRegularFile(*path, &status);
  if (!d.file) {
    Error_Report(window, kMsgNotFound, Url_ForDisplay(url.current));
    return Finish(d, kLoadNotFound);
  }
  request.local_file = *path;
  // A length the request cannot hold counts as unknown.
  std::int64_t size = d.file->Size();
  request.content_length = size > INT_MAX ? 0 : static_cast<int>(size);

  d.stream = Format_BuildStream(window, request.content_type, &request);
  if (!d.stream) return Finish(d, kLoadNoStream);
  if (Body_WantsNetToText(request)) d.stream = NetToText_New(std::move(d.stream));
  Progress_Begin(window, *d.stream, request);
  return Stream_PushStartup(d.stream.get(), &request, d.result) ? kStartup : kReading;
}

// One block per step: a large file does not hold up the program.
int ReadBlock(BrowserWindow* window, FileLoadData& d) {
  std::array<char, kBlockSize> buffer;
  long n = d.file->Read(buffer);
  if (n < 0) {
    Stream_Abort(std::move(d.stream), 0);
    return Finish(d, kLoadNetworkFailure);
  }
  if (n == 0) {
    Stream_Finish(std::move(d.stream));
    return Finish(d, kLoadHandled);
  }
  d.delivered += n;
  int length = d.request->content_length;
  if (length > 0)
    Status_Advance(window, static_cast<int>(std::min<std::int64_t>(d.delivered, length)));
  if (d.stream->PutBlock({buffer.data(), static_cast<std::size_t>(n)}) == 0) {
    // The consumer has had enough.
    Stream_Finish(std::move(d.stream));
    return Finish(d, kLoadHandled);
  }
  return kReading;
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
  if (IsDrivePath(*name)) return DrivePathToFileName(std::string_view(*name).substr(1));
  return name;
}

int File_Load(BrowserWindow* window, int state, FrameDataPtr& data) {
  if (state == STATE_INIT) {
    auto& plain = FrameData_As<LoadData>(data);
    *plain.result = kLoadNetworkFailure;
    if (Load_ThreadIsEnding()) return STATE_DONE;
    data = std::make_unique<FileLoadData>(plain.request, plain.result);
    return Open(window, FrameData_As<FileLoadData>(data));
  }
  auto& d = FrameData_As<FileLoadData>(data);
  switch (state) {
    case STATE_ABORT:
      Stream_Abort(std::move(d.stream), kStreamAbortThread);
      return Finish(d, kLoadNetworkFailure);
    case kStartup:
      if (*d.result < 0) {
        int result = *d.result;
        Stream_Abort(std::move(d.stream), 0);
        return Finish(d, result);
      }
      if (*d.result == 0) {
        // The user declined: nothing more to do.
        Stream_Finish(std::move(d.stream));
        return Finish(d, kLoadHandled);
      }
      return ReadBlock(window, d);
    default:
      return ReadBlock(window, d);
  }
}

}  // namespace kv
