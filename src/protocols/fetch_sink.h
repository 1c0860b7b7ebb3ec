// Where a client that the proxy server runs for a non-http address (ftp, gopher)
// puts its answer: the bytes of an HTTP/1.0 response as it makes them (status
// line, fields, body), then its end or its failure. The proxy server carries them
// to the browser as it carries an http server's answer, with the same time-outs,
// back-pressure and failure pages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/proxy_wire.h"

namespace kv {

class FetchSink {
 public:
  enum class Step { kLookup, kConnect, kSend, kReceive };
  virtual ~FetchSink() = default;

  // A wait on the network begins; each has its own time-out, after which the
  // fetch's thread is stopped and the browser told.
  virtual void BeginStep(Step step) = 0;
  virtual void Answer(std::string_view bytes) = 0;
  // The answer is whole; `status` and the body's size are for the log.
  virtual void End(int status, std::uint64_t body_bytes) = 0;
  // The fetch failed: `end` says how (the browser reports it by that), `status`
  // and `reason` make the page of a reader that knows no end notes. After bytes
  // went out the answer is cut instead.
  virtual void Fail(int status, const std::string& reason, ProxyEnd end) = 0;
  // The browser has fallen behind. The client then calls Pause and blocks its
  // thread; the sink unblocks it once the browser has caught up.
  virtual bool Full() const = 0;
  virtual void Pause() = 0;
};

// The head of a response: "HTTP/1.0 <status> <reason>", the fields given (each
// "Name: value\r\n"), a Content-Length when `length` is known, and the blank line.
std::string Fetch_Head(int status, std::string_view reason, std::string_view fields,
                       std::optional<std::uint64_t> length);
// A whole response with a short HTML page of `text` under the heading `title`.
std::string Fetch_Page(int status, std::string_view reason, std::string_view fields,
                       std::string_view title, std::string_view text);

}  // namespace kv
