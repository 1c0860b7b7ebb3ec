// One conversation of the proxy server: the browser's request comes in as poked
// blocks, the origin server's answer goes out as the answers of the browser's
// requests, one block of at most 4,096 bytes each, and the end of the answer is a
// request answered with no bytes.
//
// The upstream fetch is a cooperative thread of the engine's connection functions
// (look-up, connect, send, receive) over the direct socket binding. Every upstream
// step has a time-out; a fetch that fails before any byte reached the browser is
// answered with a short "502 Bad Gateway" (or "504 Gateway Timeout") page whose
// first block carries an end note naming the failure, and one that fails later
// ends with an end note and then the end of the conversation (net/proxy_wire.h). When the browser
// ends the conversation the fetch is stopped and its socket closed.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "http_request.h"
#include "ipc/server.h"
#include "net/connection.h"
#include "net/proxy_wire.h"
#include "platform/event_loop.h"
#include "response_filter.h"

namespace kv::proxy {

inline constexpr std::size_t kBlockData = 4096;
// Reading from the server pauses while this much waits for the browser.
inline constexpr std::size_t kOutputHighWater = 256 * 1024;
inline constexpr std::size_t kOutputLowWater = 64 * 1024;
// The browser asks for one block at a time; more requests than this waiting at once
// are refused, so a client cannot make the server queue without bound.
inline constexpr std::size_t kMaxWaitingRequests = 16;

struct RelayOptions {
  platform::Millis step_timeout{60000};  // each upstream step, and the browser's request
  bool log_requests = true;  // one line per request and per answer on stderr; failures always
};

class Relay {
 public:
  // `retire` asks the owner to delete this relay; it is called from the loop,
  // never from inside one of the relay's own calls.
  Relay(IpcServer& server, IpcConv conv, RelayOptions options, std::function<void()> retire);
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  // The browser pokes part of its request. False refuses the poke.
  bool OnPoke(std::string_view block);
  // The browser asks for the next block of the answer. False refuses the request
  // (too many wait already).
  bool OnRequest(std::uint32_t transaction);
  std::size_t waiting() const { return waiting_.size(); }

  // For the fetch thread.
  enum class Step { kLookup, kConnect, kSend, kReceive };
  void BeginStep(Step step);
  void Received(std::string_view bytes);
  void UpstreamEnded();
  void Fail(int status, const std::string& reason, ProxyEnd end);
  bool Finished() const { return upstream_done_; }
  // For a client that writes the browser's answer itself (ftp, gopher): the answer's bytes
  // as they come, and its clean end (`status` and the body's size for the log).
  void Deliver(std::string_view bytes);
  void DeliverEnd(int status, std::uint64_t body_bytes);
  bool OutputFull() const { return out_.size() - out_at_ >= kOutputHighWater; }
  void PauseForBrowser();

  // The state the fetch thread's sub-frames write into.
  const ProxyRequest& request() const { return assembler_.request(); }
  std::string upstream_request;
  HostAddressList addresses;
  std::uint16_t port = 0;
  Socket socket = 0;
  int lookup_result = 0, connect_result = 0, send_result = 0, receive_result = 0;
  char buffer[kBlockData];
  int thread_id = 0;

 private:
  void Serve();
  void Answer(std::string_view error_page);
  void OnTimeout();
  void StopFetch();
  void StopTimer();
  // A line for every request (unless quiet), and one for every failure (always).
  void Log(const std::string& what) const;
  void LogFailure(const std::string& what) const;
  void Retire();

  IpcServer& server_;
  IpcConv conv_;
  RelayOptions options_;
  std::function<void()> retire_;
  RequestAssembler assembler_;
  ResponseFilter filter_;
  std::string out_;  // for the browser, from out_at_ on
  std::size_t out_at_ = 0;
  std::uint64_t given_ = 0;  // bytes handed to the browser so far
  std::deque<std::uint32_t> waiting_;
  bool upstream_done_ = false;  // nothing more will come from upstream
  bool broken_ = false;         // end the conversation instead of a clean end
  bool page_ = false;           // out_ is the proxy's own page about a failure
  ProxyEnd end_ = ProxyEnd::kComplete;
  bool ended_ = false;  // the end has been answered (or the conversation cut)
  bool started_ = false;
  bool paused_ = false;
  Step step_ = Step::kLookup;
  platform::TimerId timer_ = 0;
  platform::TimerId retire_timer_ = 0;
};

// The state function of the fetch thread; its frame data is a RelayFrame.
struct RelayFrame : FrameData {
  Relay* relay = nullptr;
};
int Relay_Fetch(BrowserWindow* window, int state, FrameDataPtr& data);

// The short HTML page of a failed fetch.
std::string ErrorResponse(int status, const std::string& reason);

}  // namespace kv::proxy
