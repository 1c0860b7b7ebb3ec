// Copying a body from a connection into the stream stack: the stack is built for the
// data's format, wrapped in the line-end converter for 7bit and 8bit text, given its
// start-up step, and fed one received chunk per step while the status line shows
// the progress.
#pragma once

#include <memory>

#include "access/format.h"
#include "access/input_chunk.h"
#include "access/stream.h"
#include "core/async.h"

namespace kv {

struct LoadRequest;

struct BodyCopyData : FrameData {
  BodyCopyData(FormatAtom input, int socket, LoadRequest* request, int* result)
      : input(input), socket(socket), request(request), result(result) {}
  FormatAtom input;
  int socket;
  LoadRequest* request;
  int* result;
  StreamPtr stream;
  std::int64_t delivered = 0;
  std::unique_ptr<InputChunk> chunk;
};

// *result: kLoadNoStream when no stream could be built; otherwise the last receive
// count (0 when the data ended, -1 on a receive error, which aborts the stream).
// The stream is finished when the data ends, when it asks for no more, or when the
// request's content length has arrived.
int Body_Copy(BrowserWindow* window, int state, FrameDataPtr& data);

// Whether a load of `request` gets the line-end converter: a transfer encoding of
// "7bit" or "8bit", unless the request asks for the bytes as they are.
bool Body_WantsNetToText(const LoadRequest& request);

}  // namespace kv
