// The body copier; see body_copy.h.
#include "access/body_copy.h"

#include "access/chunk_receive.h"
#include "access/converter.h"
#include "access/load_request.h"
#include "access/net_to_text.h"
#include "access/progress.h"
#include "core/status.h"
#include "core/str.h"

namespace kv {

namespace {

// The state returned while the body is still arriving; later calls then read the count that the
// pushed receive left in *d.result.
constexpr int kCopying = 1;

// Dropping the chunk ends the receiving; callers have already moved the stream out.
void Stop(BodyCopyData& d) {
  d.chunk.reset();
}

}  // namespace

// Matched without case, so "8BIT" qualifies too; a raw-bytes request never gets the conversion.
bool Body_WantsNetToText(const LoadRequest& request) {
  if (request.flags & kLoadRawBytes) return false;
  std::string_view encoding = Format_Name(request.transfer_encoding);
  return Str_EqualNoCase(encoding, "7bit") || Str_EqualNoCase(encoding, "8bit");
}

int Body_Copy(BrowserWindow* window, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<BodyCopyData>(data);
  if (state == STATE_ABORT) {
    Stream_Abort(std::move(d.stream), kStreamAbortThread);
    Stop(d);
    return STATE_DONE;
  }

  if (state == STATE_INIT) {
    d.stream = Format_BuildStream(window, d.input, d.request);
    if (!d.stream) {
      *d.result = kLoadNoStream;
      return STATE_DONE;
    }
    if (Body_WantsNetToText(*d.request)) d.stream = NetToText_New(std::move(d.stream));
    Progress_Begin(window, *d.stream, *d.request);
    d.chunk = Chunk_New(d.socket);
    // When no start-up step is pushed, the first receive is pushed here instead.
    if (!Stream_PushStartup(d.stream.get(), d.request, d.result)) {
      Chunk_PushReceive(d.chunk.get(), d.result);
    }
    return kCopying;
  }

  int count = *d.result;
  // A negative count is a failed receive, so the stream is aborted.
  if (count < 0) {
    Stream_Abort(std::move(d.stream), 0);
    Stop(d);
    return STATE_DONE;
  }
  // After a start-up step the chunk is still empty: nothing to deliver yet.
  const int length = d.request->content_length;
  int answer = 1;
  std::span<const char> bytes = Chunk_Unread(*d.chunk);
  if (count > 0 && !bytes.empty()) {
    d.delivered += static_cast<std::int64_t>(bytes.size());
    // Progress is clamped to the length: with length 1000 and 1200 bytes delivered, status shows
    // 1000.
    if (length > 0)
      Status_Advance(window, static_cast<int>(std::min<std::int64_t>(d.delivered, length)));
    answer = d.stream->PutBlock(bytes);
    Chunk_Reset(*d.chunk);
  }
  // Copying ends at end of data (count 0), when the stream refuses a block, or once a known length
  // is reached.
  bool more = count > 0 && answer != 0 && (length <= 0 || d.delivered < length);
  if (more) {
    Chunk_PushReceive(d.chunk.get(), d.result);
    return kCopying;
  }
  Stream_Finish(std::move(d.stream));
  Stop(d);
  return STATE_DONE;
}

}  // namespace kv
