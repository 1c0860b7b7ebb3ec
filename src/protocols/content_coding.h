// Content codings of HTTP bodies: a body sent as "gzip" or "deflate" (or their
// old names "x-gzip", "x-deflate") is decoded with zlib before any other stream
// sees it; "identity" and no coding pass the bytes as they are; any other coding
// cannot be shown and is refused by name.
#pragma once

#include <cstdint>
#include <string_view>

#include "access/stream.h"

namespace kv {

enum class ContentCoding { kIdentity, kGzip, kDeflate, kUnknown };

// The coding a Content-Encoding value names (the last one applied counts; a list
// of more than one real coding is kUnknown).
ContentCoding ContentCoding_Of(std::string_view header_value);

// A decoded body may be at most this large: a small compressed body can expand
// without bound.
inline constexpr std::uint64_t kMaxDecodedBody = std::uint64_t{1} << 30;

// What a decoding stream found, for the HTTP client to report.
enum class DecodeState { kDecoding, kComplete, kBroken, kTooLarge };

class ContentDecoder : public Stream {
 public:
  using Stream::Stream;
  virtual DecodeState State() const = 0;
};

// Wraps `stream` so that it receives the decoded bytes; the stream's start-up step
// and progress texts are passed through.
std::unique_ptr<ContentDecoder> ContentCoding_Wrap(ContentCoding coding, StreamPtr stream);

}  // namespace kv
