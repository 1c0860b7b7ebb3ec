// Converters: each load carries a list of converters, each able to turn one input
// format into one output format with a quality. Format_BuildStream picks the best
// one for what a load receives and what it wants, and the converter's constructor
// makes the stream to feed.
//
// The built-in rows point at constructors that other subsystems provide (image
// decoders, the presentation dispatcher, the navigation and map readers, the file
// writer); each registers its own with Format_SetBuiltinConstructor. A row whose
// constructor is not registered builds no stream.
#pragma once

#include <deque>
#include <memory>
#include <string_view>

#include "access/format.h"
#include "access/stream.h"

namespace kv {

struct BrowserWindow;
struct LoadRequest;

// What a converter hands its constructor besides the formats; owned by the converter.
struct ConverterParameter {
  virtual ~ConverterParameter() = default;
};

// Makes the stream that turns `input` into `output`, or null. `sink` is the
// request's sink stream, handed over for constructors that write into it.
using ConverterFn = StreamPtr (*)(BrowserWindow* window, LoadRequest* request,
                                  ConverterParameter* parameter, FormatAtom input,
                                  FormatAtom output, StreamPtr sink);

struct Converter {
  FormatAtom input = 0;   // may be a pattern such as "*/*"
  FormatAtom output = 0;  // may be a pattern
  ConverterFn constructor = nullptr;
  std::unique_ptr<ConverterParameter> parameter;
  float quality = 0;
};

// Registration inserts at the front, so a list is searched newest first.
struct ConverterList {
  std::deque<std::unique_ptr<Converter>> items;
};

// 0, or -1 when a name is empty or holds a NUL byte.
int Format_AddConverter(ConverterList& list, std::string_view input, std::string_view output,
                        ConverterFn constructor, float quality,
                        std::unique_ptr<ConverterParameter> parameter = nullptr);
// The fourteen built-in rows, registered in their fixed order.
void Format_AddDefaultConverters(ConverterList& list);
// Frees every converter and its parameter.
void Format_FreeConverters(ConverterList& list);

// The stream stack for data of format `input` delivered for `request`: the
// request's own sink when it wants "*/*" or `input` itself; otherwise the stream of
// the first converter with the highest quality (a later one replaces it only with a
// strictly higher quality). Null when no converter qualifies or its constructor
// fails.
StreamPtr Format_BuildStream(BrowserWindow* window, FormatAtom input, LoadRequest* request);

// The constructors behind the built-in rows.
enum class BuiltinConverter {
  kGifInline,      // image/gif -> www/inline_image
  kJpegInline,     // image/jpeg -> www/inline_image
  kXbmInline,      // image/x-xbitmap -> www/inline_image
  kPresent,        // the presentation dispatcher for www/present
  kHotlist,        // text/html -> www/hotlist
  kGlobalHistory,  // text/html -> www/global_history
  kMap,            // text/html -> www/map
  kSave,           // */* -> www/unknown: save to a file or hand to a viewer
};
void Format_SetBuiltinConstructor(BuiltinConverter which, ConverterFn constructor);

}  // namespace kv
