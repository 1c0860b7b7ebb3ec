// LoadRequest: what one load of a URL works on, shared by the loader, the protocol
// clients and the stream stack. A window keeps three and reuses them for every
// load (presentation, form post, inline images); downloads and the readers of
// navigation and map files make their own.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "access/converter.h"
#include "access/format.h"
#include "access/stream.h"

namespace kv {

struct UrlRecord;

// LoadRequest::flags
enum LoadFlags : int {
  kLoadRecordHistory = 1,  // enter the load in the window's history
  kLoadRawBytes = 4,       // deliver the bytes as they are, no line-end conversion
  kLoadQuiet = 8,          // report no failure message
  // The URL carries what a form with a password field sent: no history file, no
  // Referer and no window title may show it.
  kLoadPrivateUrl = 16,
};

// What a load routine leaves for its caller: above 0 a success, 0 or less a
// failure. Results travel as int through the state functions' result pointers.
enum LoadResult : int {
  kLoadHandled = 29999,      // loaded and handled, or a message already shown
  kLoadMoved = 29998,        // the URL record's current address was changed
  kLoadFailed = 0,           // failed; the loader says so
  kLoadNetworkFailure = -1,  // the connection failed; the loader says so
  kLoadBadRequest = -2,      // the request could not be built or was refused
  kLoadRefusedInline = -10,
  kLoadNotFound = -403,         // a local file that is missing or unreadable
  kLoadNoStream = -501,         // no converter for the type
  kLoadFailedReported = -9998,  // failed, and the message that says why has been shown
  kLoadNoData = -9999,          // nothing came, and nothing needs saying
};

// Methods and their names ("GET", "POST", anything else "INVALID-METHOD").
inline constexpr int kMethodGet = 1;
inline constexpr int kMethodPost = 2;
std::string_view LoadRequest_MethodName(int method);

// The type of what the form post request sends.
inline constexpr std::string_view kFormPostType = "application/x-www-form-urlencoded";

struct LoadRequest {
  int method = 0;  // 0 or 1 GET, 2 POST
  ConverterList converters;
  int transfer_position = 0;
  StreamPtr sink;  // receives the data when no conversion is needed
  FormatAtom wanted_output = 0;
  UrlRecord* url = nullptr;  // not owned
  // The document the load was started from; sent as the Referer.
  std::optional<std::string> referer;
  int flags = 0;           // LoadFlags
  int content_length = 0;  // of the data received; 0 when unknown
  // The type of the data received, set by the protocol client.
  FormatAtom content_type = 0;
  int content_type_parameter = 0;
  // The charset parameter of the type received ("UTF-8"), as the server wrote it;
  // empty when it named none.
  std::string charset;
  FormatAtom transfer_encoding = 0;  // "7bit", "8bit", "binary", or 0
  // What a POST sends: the data and its type, kept apart from the type received.
  std::optional<std::string> post_data;
  FormatAtom post_type = 0;
  bool reload = false;  // take the document from no cache
  // Where the file writer saves when an automation client asked for a file.
  bool save = false;
  std::string save_path;
  // The local file that holds the data (a "file:" URL or the disk cache), so that a
  // viewer can use it directly.
  std::optional<std::string> local_file;
  bool no_cache = false;  // the HTTP client's own: send "Pragma: no-cache"
};

// A request with the built-in converters that wants "www/present".
std::unique_ptr<LoadRequest> LoadRequest_New();

// Clears what each load of a reused request starts without: the received type,
// length and encoding, the transfer position, the flags, the sink and the local file.
void LoadRequest_ResetForLoad(LoadRequest& request);

}  // namespace kv
