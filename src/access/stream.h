// Streams: data flows from a protocol client to its consumer through a Stream, an
// object with a small fixed set of operations (put a byte, a string, a block; then
// finish or abort). Every stream kind has a StreamClass: its display name, the
// progress texts shown in the status line while it receives, and an optional
// start-up step that runs before the first byte is delivered.
//
// A stream is owned through a StreamPtr from its constructor until Stream_Finish or
// Stream_Abort takes it; exactly one of the two ends it, and it cannot be used
// afterwards because the pointer is gone.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/async.h"

namespace kv {

struct LoadRequest;

// The code a stream's abort receives when its load's thread was aborted.
inline constexpr int kStreamAbortThread = -10000;

struct StreamClass {
  std::string name;
  // Status text while the length is unknown, with one "%s" for the URL; empty for
  // classes that show none.
  std::string progress_text;
  // Status text while the length is known: "%s" for the size, then "%s" for the URL.
  std::string progress_text_sized;
  // Pushed with StreamStartupData before delivery starts; the stream is fed only
  // when it leaves 1 in *result. Null for most classes.
  StateFn startup = nullptr;
};

class Stream;
using StreamPtr = std::unique_ptr<Stream>;

class Stream {
 public:
  explicit Stream(const StreamClass& stream_class) : class_(&stream_class) {}
  virtual ~Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  const StreamClass& Class() const { return *class_; }

  // Each answers 0 when the caller should stop delivering (the consumer has had
  // enough, or failed) and anything else to go on. A block may be empty.
  virtual int PutBlock(std::span<const char> bytes) = 0;
  virtual int PutChar(char byte) { return PutBlock({&byte, 1}); }
  virtual int PutString(std::string_view text) { return PutBlock(text); }

 protected:
  // A stream whose class is made per instance sets it once it is built.
  void SetClass(const StreamClass& stream_class) { class_ = &stream_class; }

  // The data is complete: pass on or present what the stream has.
  virtual void Finish() = 0;
  // The load failed or was cancelled: discard what the stream has. `code` is
  // kStreamAbortThread, 0, or a negative error code.
  virtual void Abort(int code) = 0;

 private:
  friend void Stream_Finish(StreamPtr stream);
  friend void Stream_Abort(StreamPtr stream, int code);
  const StreamClass* class_;
};

// End a stream and free it; a null stream is ignored.
void Stream_Finish(StreamPtr stream);
void Stream_Abort(StreamPtr stream, int code);

// Frame data of a class's start-up step.
struct StreamStartupData : FrameData {
  StreamStartupData(Stream* stream, LoadRequest* request, int* result)
      : stream(stream), request(request), result(result) {}
  Stream* stream;
  LoadRequest* request;
  int* result;
};

// Pushes the start-up step of the stream's class; returns false (and pushes nothing)
// when the class has none. Only from inside a running state function.
bool Stream_PushStartup(Stream* stream, LoadRequest* request, int* result);

}  // namespace kv
