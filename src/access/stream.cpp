// Ending streams and starting their start-up steps; see stream.h.
#include "access/stream.h"

namespace kv {

void Stream_Finish(StreamPtr stream) {
  if (stream) stream->Finish();
}

void Stream_Abort(StreamPtr stream, int code) {
  if (stream) stream->Abort(code);
}

bool Stream_PushStartup(Stream* stream, LoadRequest* request, int* result) {
  if (!stream || !stream->Class().startup) return false;
  Async_PushFrame(stream->Class().startup,
                  std::make_unique<StreamStartupData>(stream, request, result));
  return true;
}

}  // namespace kv
