// LoadRequest: what one load of a URL works on, shared by the loader, the protocol
// clients and the stream stack. This holds the fields the access layer reads and
// writes; the window record's loading code adds its own.
#pragma once

#include <memory>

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
};

// What a load routine leaves for its caller besides failures (0 or less).
inline constexpr int kLoadHandled = 29999;  // loaded and handled, or a message already shown
inline constexpr int kLoadMoved = 29998;    // the URL record's current address was changed
inline constexpr int kLoadRefusedInline = -10;
inline constexpr int kLoadNoStream = -501;  // no converter for the type

struct LoadRequest {
  int method = 0;  // 0 or 1 GET, 2 POST
  ConverterList converters;
  int transfer_position = 0;
  StreamPtr sink;  // receives the data when no conversion is needed
  FormatAtom wanted_output = 0;
  UrlRecord* url = nullptr;  // not owned
  int flags = 0;             // LoadFlags
  int content_length = 0;    // 0 when unknown
  FormatAtom content_type = 0;
  int content_type_parameter = 0;
  FormatAtom transfer_encoding = 0;  // "7bit", "8bit", "binary", or 0
};

// A request with the built-in converters that wants "www/present".
std::unique_ptr<LoadRequest> LoadRequest_New();

}  // namespace kv
