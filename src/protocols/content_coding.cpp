// Decoding gzip and deflate bodies with zlib; see content_coding.h.
#include "protocols/content_coding.h"

#include <zlib.h>

#include <algorithm>
#include <string>

#include "core/str.h"

namespace kv {

namespace {

// Strips spaces and tabs around one element of a comma-separated list.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

// Declared ahead because the constructor installs it as the start-up step.
int Decoder_Startup(BrowserWindow* window, int state, FrameDataPtr& data);

class ZlibDecoder final : public ContentDecoder {
 public:
  // Copies the wrapped stream's class and replaces only its start-up, so every other entry stays
  // the wrapped stream's own.
  ZlibDecoder(ContentCoding coding, StreamPtr wrapped)
      : ContentDecoder(wrapped->Class()), class_(wrapped->Class()), wrapped_(std::move(wrapped)) {
    class_.startup = Decoder_Startup;
    SetClass(class_);
    gzip_ = coding == ContentCoding::kGzip;
  }
  ~ZlibDecoder() override {
    // inflateEnd is called only when inflateInit2 succeeded.
    if (started_) inflateEnd(&z_);
  }

  Stream* Wrapped() { return wrapped_.get(); }
  DecodeState State() const override { return state_; }

  int PutBlock(std::span<const char> bytes) override {
    // Once the stream has ended, later blocks are accepted and dropped. Once it is broken or too
    // large, they are refused with 0.
    if (state_ != DecodeState::kDecoding) return state_ == DecodeState::kComplete ? 1 : 0;
    // The first block decides the header kind, so inflate is set up lazily here.
    if (!started_ && !Start(bytes)) return Broken();
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z_.avail_in = static_cast<uInt>(bytes.size());
    char out[16384];
    // The loop runs again while input remains or the last call filled the whole buffer, since
    // inflate may still hold output then.
    while (z_.avail_in > 0 || z_.avail_out == 0) {
      z_.next_out = reinterpret_cast<Bytef*>(out);
      z_.avail_out = sizeof out;
      int rc = inflate(&z_, Z_NO_FLUSH);
      std::size_t n = sizeof out - z_.avail_out;
      decoded_ += n;
      // The count is cumulative and checked after every chunk, before forwarding. The limit is 1
      // << 30 bytes.
      if (decoded_ > kMaxDecodedBody) {
        state_ = DecodeState::kTooLarge;
        return 0;
      }
      // A refusal by the wrapped stream is passed up unchanged, and the state stays kDecoding.
      if (n > 0 && wrapped_->PutBlock({out, n}) == 0) return 0;
      if (rc == Z_STREAM_END) {
        state_ = DecodeState::kComplete;  // whatever follows the end is no part of it
        return 1;
      }
      // Z_BUF_ERROR with all input used means nothing can progress until the next block arrives;
      // it is not a failure.
      if (rc == Z_BUF_ERROR && z_.avail_in == 0) break;  // wants more input
      if (rc != Z_OK) return Broken();
    }
    return 1;
  }

 protected:
  void Finish() override {
    // Compressed data that stops before its end is a cut body, not a whole one.
    if (state_ == DecodeState::kDecoding) state_ = DecodeState::kBroken;
    // The wrapped stream is finished only after a complete decode. Otherwise it is aborted with
    // code 0.
    if (state_ == DecodeState::kComplete) {
      Stream_Finish(std::move(wrapped_));
    } else {
      Stream_Abort(std::move(wrapped_), 0);
    }
  }
  void Abort(int code) override { Stream_Abort(std::move(wrapped_), code); }

 private:
  // "deflate" is meant to be zlib data, but some servers send raw deflate data:
  // the first two bytes tell (a zlib header is a multiple of 31).
  bool Start(std::span<const char> first) {
    // 15 gives the 32 KiB window, and adding 32 makes zlib detect a gzip or zlib header itself.
    // -15 means raw deflate.
    int window_bits = 15 + 32;  // gzip or zlib, by its header
    if (!gzip_ && first.size() >= 2) {
      unsigned h =
          static_cast<unsigned char>(first[0]) * 256u + static_cast<unsigned char>(first[1]);
      // A zlib header has method 8 in its low nibble and is divisible by 31 when read big-endian:
      // 0x78 0x9C is 30876, which is 31 × 996. A first block shorter than two bytes keeps
      // auto-detection.
      if ((first[0] & 0x0f) != 8 || h % 31 != 0) window_bits = -15;
    }
    started_ = inflateInit2(&z_, window_bits) == Z_OK;
    return started_;
  }
  int Broken() {
    state_ = DecodeState::kBroken;
    return 0;
  }

  StreamClass class_;
  StreamPtr wrapped_;
  z_stream z_{};
  bool started_ = false;
  bool gzip_ = false;
  DecodeState state_ = DecodeState::kDecoding;
  std::uint64_t decoded_ = 0;
};

int Decoder_Startup(BrowserWindow*, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<StreamStartupData>(data);
  if (state == STATE_ABORT) return STATE_DONE;
  if (state == STATE_INIT) {
    auto* self = static_cast<ZlibDecoder*>(d.stream);
    // When a frame is pushed, 1 is returned, so the next call, made with state 1, ends the step.
    // Otherwise the result is set to 1 at once.
    if (Stream_PushStartup(self->Wrapped(), d.request, d.result)) return 1;
    *d.result = 1;
  }
  return STATE_DONE;
}

}  // namespace

// Empty and "identity" elements are skipped, and the first real coding is kept. A second coding,
// or any unknown name, gives kUnknown for good. For example, "gzip, identity" gives kGzip, while
// "gzip, gzip" and "br" give kUnknown.
ContentCoding ContentCoding_Of(std::string_view value) {
  ContentCoding found = ContentCoding::kIdentity;
  while (!value.empty()) {
    std::size_t comma = value.find(',');
    std::string_view one = Trim(value.substr(0, comma));
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    ContentCoding coding = ContentCoding::kUnknown;
    if (one.empty() || Str_EqualNoCase(one, "identity")) continue;
    if (Str_EqualNoCase(one, "gzip") || Str_EqualNoCase(one, "x-gzip")) {
      coding = ContentCoding::kGzip;
    } else if (Str_EqualNoCase(one, "deflate") || Str_EqualNoCase(one, "x-deflate")) {
      coding = ContentCoding::kDeflate;
    }
    // Two real codings, one over the other, are more than one decoder undoes.
    found = found == ContentCoding::kIdentity ? coding : ContentCoding::kUnknown;
  }
  return found;
}

std::unique_ptr<ContentDecoder> ContentCoding_Wrap(ContentCoding coding, StreamPtr stream) {
  // Returns null for a null stream and for identity or unknown codings, so the caller must keep
  // the unwrapped stream.
  if (!stream || (coding != ContentCoding::kGzip && coding != ContentCoding::kDeflate)) {
    return nullptr;
  }
  return std::make_unique<ZlibDecoder>(coding, std::move(stream));
}

}  // namespace kv
