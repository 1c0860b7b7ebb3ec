// Local files into the stream stack; see local_delivery.h.
#include "access/local_delivery.h"

#include <algorithm>
#include <array>
#include <climits>

#include "access/body_copy.h"
#include "access/converter.h"
#include "access/load_request.h"
#include "access/load_run.h"
#include "access/net_to_text.h"
#include "access/progress.h"
#include "access/url.h"
#include "access/url_record.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/status.h"

namespace kv {

namespace {

constexpr std::size_t kBlockSize = 4096;

// kStartup is the step after the stream's startup frame; kReading is each step that reads one more
// block.
enum DeliveryState { kStartup = 2, kReading = 3 };

// One block per step.
int ReadBlock(BrowserWindow* window, LocalDelivery& d) {
  std::array<char, kBlockSize> buffer;
  // Read returns the number of bytes read, 0 at the end of the file, or a negative number on
  // error.
  long n = d.file->Read(buffer);
  if (n < 0) {
    // A read error aborts the stream and is reported the same way as a broken connection.
    Stream_Abort(std::move(d.stream), 0);
    return LocalDelivery_Finish(d, kLoadNetworkFailure);
  }
  if (n == 0) {
    Stream_Finish(std::move(d.stream));
    return LocalDelivery_Finish(d, kLoadHandled);
  }
  d.delivered += n;
  int length = d.request->content_length;
  // Progress is shown only when the length is known, and it is capped there: 5000 bytes delivered
  // against a length of 4096 shows 4096.
  if (length > 0)
    Status_Advance(window, static_cast<int>(std::min<std::int64_t>(d.delivered, length)));
  if (d.stream->PutBlock({buffer.data(), static_cast<std::size_t>(n)}) == 0) {
    // The consumer has had enough.
    Stream_Finish(std::move(d.stream));
    return LocalDelivery_Finish(d, kLoadHandled);
  }
  return kReading;
}

}  // namespace

int LocalDelivery_Finish(LocalDelivery& d, int result) {
  *d.result = result;
  // Releasing the file here closes it on every exit path, whatever result is reported.
  d.file.reset();
  return STATE_DONE;
}

int LocalDelivery_Open(BrowserWindow* window, LocalDelivery& d, const std::string& path) {
  LoadRequest& request = *d.request;
  platform::FileStatus status = platform::FileStatus::kMissing;
  d.file = platform::OpenRegularFile(path, &status);
  // Every failure to open is reported as not found, and the message is shown even for quiet
  // requests.
  if (!d.file) {
    Error_Report(window, kMsgNotFound, Url_ForDisplay(request.url->current));
    return LocalDelivery_Finish(d, kLoadNotFound);
  }
  request.local_file = path;
  // A length the request already holds is kept. Only an unknown length is taken from the file's
  // size, and a file larger than INT_MAX leaves it at 0.
  if (request.content_length <= 0) {
    // A length the request cannot hold counts as unknown.
    std::int64_t size = d.file->Size();
    request.content_length = size > INT_MAX ? 0 : static_cast<int>(size);
  }

  d.stream = Format_BuildStream(window, request.content_type, &request);
  if (!d.stream) return LocalDelivery_Finish(d, kLoadNoStream);
  // The line-end conversion wraps the stream, so each block passes through it before reaching the
  // converter.
  if (Body_WantsNetToText(request)) d.stream = NetToText_New(std::move(d.stream));
  Progress_Begin(window, *d.stream, request);
  // When the stream pushes a startup frame, its outcome lands in *d.result and is checked at
  // kStartup; otherwise the next step reads the first block.
  return Stream_PushStartup(d.stream.get(), &request, d.result) ? kStartup : kReading;
}

int LocalDelivery_Run(BrowserWindow* window, int state, FrameDataPtr& data,
                      LocalDeliveryStart start) {
  if (state == STATE_INIT) {
    // The frame arrives with a plain LoadData and is replaced by a LocalDelivery that takes over
    // its request and result pointers, so every later step finds the larger record.
    auto& plain = FrameData_As<LoadData>(data);
    *plain.result = kLoadNetworkFailure;
    if (Load_ThreadIsEnding()) return STATE_DONE;
    data = std::make_unique<LocalDelivery>(plain.request, plain.result);
    return start(window, FrameData_As<LocalDelivery>(data));
  }
  auto& d = FrameData_As<LocalDelivery>(data);
  switch (state) {
    case STATE_ABORT:
      // An abort tells the stream that the thread is going and reports a network failure.
      Stream_Abort(std::move(d.stream), kStreamAbortThread);
      return LocalDelivery_Finish(d, kLoadNetworkFailure);
    case kStartup:
      // A negative startup outcome becomes the load's own result.
      if (*d.result < 0) {
        int result = *d.result;
        Stream_Abort(std::move(d.stream), 0);
        return LocalDelivery_Finish(d, result);
      }
      if (*d.result == 0) {
        // The user declined: nothing more to do.
        Stream_Finish(std::move(d.stream));
        return LocalDelivery_Finish(d, kLoadHandled);
      }
      return ReadBlock(window, d);
    default:
      // Every other step, kReading included, delivers one block.
      return ReadBlock(window, d);
  }
}

}  // namespace kv
