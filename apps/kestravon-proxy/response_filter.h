// What comes back from the origin server, on its way to the browser.
//
// The proxy speaks HTTP/1.0 upstream, so the body normally ends when the server
// closes. A server that answers with chunked coding anyway gets it removed here:
// the head is passed on without its Transfer-Encoding (and Content-Length) header
// and the body is decoded. A body with a Content-Length ends after that many bytes
// even if the server keeps the connection open. An answer that does not start
// with "HTTP/" (a simple response) is passed on as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::proxy {

inline constexpr std::size_t kMaxResponseHead = 64 * 1024;

// Removes chunked transfer coding, fed in pieces of any size.
class ChunkedDecoder {
 public:
  // Appends the decoded bytes to `out`. False once the coding is broken.
  bool Feed(std::string_view in, std::string& out);
  bool done() const { return state_ == State::kDone; }
  bool failed() const { return state_ == State::kFailed; }

 private:
  enum class State { kSize, kExtension, kData, kDataEnd, kTrailer, kDone, kFailed };
  State state_ = State::kSize;
  std::uint64_t remaining_ = 0;
  bool size_digits_ = false;
  std::size_t line_length_ = 0;  // of the size line or trailer line under way
  bool saw_cr_ = false;
};

class ResponseFilter {
 public:
  // `head_only`: the request was HEAD, so no body follows the head.
  explicit ResponseFilter(bool head_only = false) : head_only_(head_only) {}

  // Takes bytes from the server and appends what goes to the browser to `out`.
  // False when the answer is broken beyond repair (a head too long, bad chunking).
  bool Feed(std::string_view in, std::string& out);
  // The server has closed. Whatever is held goes out; false when the answer was
  // cut short (a head without its end, a chunked body without its last chunk, a
  // body shorter than its Content-Length).
  bool Finish(std::string& out);
  // The answer is complete; the rest of the connection can be dropped.
  bool complete() const { return complete_; }
  // The status code of the head, once it has been read (0 for a simple response).
  int status() const { return status_; }
  std::uint64_t body_bytes() const { return body_bytes_; }

 private:
  bool TakeHead(std::string& out);
  void Body(std::string_view in, std::string& out);

  bool head_only_;
  bool head_done_ = false;
  bool passthrough_ = false;
  bool chunked_ = false;
  bool complete_ = false;
  bool failed_ = false;
  std::optional<std::uint64_t> content_length_;
  std::uint64_t body_bytes_ = 0;
  int status_ = 0;
  std::string head_;
  ChunkedDecoder chunks_;
};

}  // namespace kv::proxy
