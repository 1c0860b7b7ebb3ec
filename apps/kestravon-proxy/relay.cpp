// One conversation of the proxy server; see relay.h.
#include "relay.h"

#include <cstdio>

#include "core/async.h"
#include "http_text.h"
#include "net/proxy_wire.h"
#include "own_clients.h"

namespace kv::proxy {

namespace {

// Carries one proxy conversation. OnPoke feeds the RequestAssembler and, once the request is
// whole, starts Relay_Fetch for http or an own client for other schemes. Relay_Fetch is a state
// machine run by the async threads: each state pushes one network operation and returns the next
// state, and the results come back in the relay's public fields. Output gathers in out_, and Serve
// answers each waiting transaction with one block of it and ends the conversation once upstream is
// done. paused_ and the low-water mark hold the fetch thread back while the browser lags, and a
// single timer covers either the request's arrival or the current upstream step.
enum FetchState { kLookedUp = 1, kConnected, kSent, kReceived, kResumed };

// Only the statuses the relay produces have names; any other prints "Error".
const char* StatusText(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 413:
      return "Request Entity Too Large";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 504:
      return "Gateway Timeout";
    default:
      return "Error";
  }
}

// The reason can hold a host from the URL, so it is escaped and shows as text in the page.
std::string EscapeHtml(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Socket 0 means none is open.
void CloseUpstream(Relay& r) {
  if (r.socket != 0) CloseSocket(r.socket);
  r.socket = 0;
}

// The bytes land in r.buffer, and their count in receive_result, for the kReceived state.
int Receive(Relay& r) {
  r.BeginStep(Relay::Step::kReceive);
  ReceiveSome_Push(r.socket, r.buffer, &r.receive_result);
  return kReceived;
}

}  // namespace

// The Content-Length comes from the page itself, so the browser knows where it ends; 504 gives
// "HTTP/1.0 504 Gateway Timeout".
std::string ErrorResponse(int status, const std::string& reason) {
  std::string title = Decimal(static_cast<std::uint64_t>(status)) + " " + StatusText(status);
  std::string body = "<html><head><title>" + title + "</title></head><body><h1>" +
                     StatusText(status) + "</h1><p>" + EscapeHtml(reason) + "</p></body></html>\n";
  return "HTTP/1.0 " + title +
         "\r\nContent-Type: text/html\r\nContent-Length: " + Decimal(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

int Relay_Fetch(BrowserWindow*, int state, FrameDataPtr& data) {
  Relay& r = *FrameData_As<RelayFrame>(data).relay;
  const std::string& host = r.request().target.host;
  switch (state) {
    // The port is turned into network order once, and the lookup and connect share it.
    case STATE_INIT: {
      r.BeginStep(Relay::Step::kLookup);
      r.port = Sock_Htons(r.request().target.port);
      HostLookup_Push(host, &r.addresses, &r.port, &r.lookup_result);
      return kLookedUp;
    }
    case kLookedUp: {
      if (r.lookup_result < 0) {
        r.Fail(502, "The proxy could not find an address for the system '" + host + "'.",
               ProxyEnd::kNoAddress);
        return STATE_DONE;
      }
      r.BeginStep(Relay::Step::kConnect);
      ConnectHost_Push(&r.socket, &r.addresses, r.port, &r.connect_result);
      return kConnected;
    }
    case kConnected: {
      if (r.connect_result < 0) {
        r.Fail(502, "The proxy could not connect to the system '" + host + "'.",
               ProxyEnd::kCannotConnect);
        return STATE_DONE;
      }
      r.BeginStep(Relay::Step::kSend);
      SendAll_Push(r.socket, r.upstream_request, &r.send_result);
      return kSent;
    }
    case kSent:
      if (r.send_result < 0) {
        CloseUpstream(r);
        r.Fail(502, "The request could not be sent to the system '" + host + "'.",
               ProxyEnd::kCannotSend);
        return STATE_DONE;
      }
      return Receive(r);
    case kReceived: {
      int n = r.receive_result;
      if (n < 0) {
        CloseUpstream(r);
        r.Fail(502, "The connection to the system '" + host + "' failed.", ProxyEnd::kClosed);
        return STATE_DONE;
      }
      // 0 means the server closed, the normal end under "Connection: close"; UpstreamEnded decides
      // whether the answer was whole.
      if (n == 0) {
        CloseUpstream(r);
        r.UpstreamEnded();
        return STATE_DONE;
      }
      r.Received(std::string_view(r.buffer, static_cast<std::size_t>(n)));
      // Received can finish the relay (a complete or malformed answer); the socket is then closed
      // without reading further.
      if (r.Finished()) {
        CloseUpstream(r);
        return STATE_DONE;
      }
      if (r.OutputFull()) {
        // The browser reads more slowly than the server sends: wait for it.
        r.PauseForBrowser();
        // The thread blocks itself. Serve unblocks it once the browser catches up, and kResumed
        // then starts the next receive.
        Async_BlockThread(Async_CurrentThread());
        return kResumed;
      }
      return Receive(r);
    }
    case kResumed:
      return Receive(r);
    case STATE_ABORT:
      // On abort the upstream socket is closed here.
      CloseUpstream(r);
      return STATE_ABORT;
    default:
      return STATE_DONE;
  }
}

// The first timer covers the wait for the browser's request; OnTimeout sees started_ still false.
Relay::Relay(IpcServer& server, IpcConv conv, RelayOptions options, std::function<void()> retire)
    : server_(server), conv_(conv), options_(options), retire_(std::move(retire)) {
  // A browser that never finishes its request does not hold the conversation
  // for ever.
  timer_ = platform::eventLoop().startTimer(options_.step_timeout, platform::TimerKind::OneShot,
                                            [this](platform::TimerId) {
                                              timer_ = 0;
                                              OnTimeout();
                                            });
}

Relay::~Relay() {
  // Logged only when a fetch began and the conversation went before its end.
  if (started_ && !ended_ && !upstream_done_) Log("stopped: the conversation ended first");
  StopTimer();
  if (retire_timer_ != 0) platform::eventLoop().stopTimer(retire_timer_);
  // The fetch thread reads the relay through its frame, so it is destroyed before the relay goes.
  StopFetch();
  if (socket != 0) CloseSocket(socket);
}

bool Relay::OnPoke(std::string_view block) {
  auto decoded = Proxy_DecodeBlock(block);
  if (!decoded) return false;
  std::string_view bytes = *decoded;
  // Once a request started, the relay ended or the assembler failed, later pokes are acknowledged
  // and ignored.
  if (started_ || ended_ || assembler_.state() != RequestAssembler::State::kIncomplete) {
    return true;  // one request per conversation; anything after it is dropped
  }
  switch (assembler_.Feed(bytes)) {
    case RequestAssembler::State::kIncomplete:
      return true;
    case RequestAssembler::State::kFailed:
      StopTimer();
      LogFailure("refused: " + Decimal(static_cast<std::uint64_t>(assembler_.error().status)) +
                 " " + assembler_.error().reason);
      // A refused request gets its error page through Answer and no fetch thread.
      Answer(ErrorResponse(assembler_.error().status, assembler_.error().reason));
      return true;
    case RequestAssembler::State::kComplete:
      break;
  }
  started_ = true;
  StopTimer();
  Log(request().method + " " + LoggableUrl(request().target));
  AsyncThread* thread = nullptr;
  if (request().target.scheme == "http") {
    upstream_request = BuildUpstreamRequest(request());
    // The filter is told of HEAD, since an answer to HEAD has no body.
    filter_ = ResponseFilter(request().method == "HEAD");
    auto frame = std::make_unique<RelayFrame>();
    frame->relay = this;
    thread = Async_CreateThread(Relay_Fetch, std::move(frame), nullptr);
  } else {
    thread = OwnClient_Start(*this);
  }
  thread_id = thread ? thread->id : 0;
  return true;
}

bool Relay::OnRequest(std::uint32_t transaction) {
  // Queued transactions are capped; a refused one is answered false by the server.
  if (waiting_.size() >= kMaxWaitingRequests) {
    LogFailure("refused: more than " + Decimal(kMaxWaitingRequests) + " requests waiting");
    return false;
  }
  waiting_.push_back(transaction);
  Serve();
  return true;
}

// Each step restarts the timer, so the limit applies to each step and not to the whole fetch.
void Relay::BeginStep(Step step) {
  step_ = step;
  StopTimer();
  timer_ = platform::eventLoop().startTimer(options_.step_timeout, platform::TimerKind::OneShot,
                                            [this](platform::TimerId) {
                                              timer_ = 0;
                                              OnTimeout();
                                            });
}

void Relay::PauseForBrowser() {
  paused_ = true;
  StopTimer();  // the browser's pace is not the server's fault
}

void Relay::Received(std::string_view bytes) {
  // Data after an end or a failure is ignored.
  if (upstream_done_) return;
  if (!filter_.Feed(bytes, out_)) {
    Fail(502, "The answer of the system '" + request().target.host + "' is malformed.",
         ProxyEnd::kMalformed);
    return;
  }
  // The filter can find the end before the server closes, and the conversation then ends without
  // waiting.
  if (filter_.complete()) UpstreamEnded();
  Serve();
}

void Relay::UpstreamEnded() {
  if (upstream_done_) return;
  StopTimer();
  bool whole = filter_.Finish(out_);
  // given_ counts the bytes already sent to the browser.
  if (!whole && given_ == 0) {
    // Nothing went to the browser yet, so it can still be told plainly.
    Fail(502,
         "The system '" + request().target.host +
             "' closed the connection before its answer was complete.",
         ProxyEnd::kClosed);
    return;
  }
  upstream_done_ = true;
  // broken_ makes Serve end with an end note and cut the conversation.
  broken_ = !whole;
  end_ = whole ? ProxyEnd::kComplete : ProxyEnd::kClosed;
  std::string outcome = Decimal(static_cast<std::uint64_t>(filter_.status())) + ", " +
                        Decimal(filter_.body_bytes()) + " bytes";
  if (whole) {
    Log(outcome);
  } else {
    LogFailure(outcome + ", cut short");
  }
  Serve();
}

void Relay::Deliver(std::string_view bytes) {
  if (upstream_done_) return;
  out_.append(bytes);
  Serve();
}

void Relay::DeliverEnd(int status, std::uint64_t body_bytes) {
  if (upstream_done_) return;
  StopTimer();
  upstream_done_ = true;
  end_ = ProxyEnd::kComplete;
  Log(Decimal(static_cast<std::uint64_t>(status)) + ", " + Decimal(body_bytes) + " bytes");
  Serve();
}

void Relay::Fail(int status, const std::string& reason, ProxyEnd end) {
  if (upstream_done_) return;
  StopTimer();
  upstream_done_ = true;
  end_ = end;
  LogFailure(Decimal(static_cast<std::uint64_t>(status)) + ": " + reason);
  // page_ makes Serve send the first block as an end note.
  if (given_ == 0) {
    // Nothing reached the browser yet: it gets a page that says what went wrong,
    // and the page's first block carries the end note that says it to a browser
    // that knows notes.
    out_ = ErrorResponse(status, reason);
    out_at_ = 0;
    broken_ = false;
    page_ = true;
  } else {
    // Once bytes have gone out there is no error page; Serve ends with the note and cuts.
    broken_ = true;
  }
  Serve();
}

void Relay::Answer(std::string_view page) {
  upstream_done_ = true;
  out_.assign(page);
  out_at_ = 0;
  Serve();
}

void Relay::Serve() {
  // Each waiting transaction takes at most kBlockData bytes. With 2.5 blocks of output, upstream
  // done and 4 waiting, three get data and the fourth gets the end.
  while (!waiting_.empty() && !ended_) {
    std::size_t available = out_.size() - out_at_;
    if (available > 0) {
      std::size_t n = std::min(available, kBlockData);
      std::string_view piece = std::string_view(out_).substr(out_at_, n);
      server_.Answer(
          conv_, waiting_.front(),
          {true, page_ && given_ == 0 ? Proxy_EncodeEnd(end_, piece) : Proxy_EncodeBlock(piece)});
      waiting_.pop_front();
      out_at_ += n;
      given_ += n;
      continue;
    }
    // No output and upstream still running: the transactions wait for data.
    if (!upstream_done_) break;
    ended_ = true;
    if (broken_) {
      // The answer is incomplete, so it is not ended the normal way (a request
      // answered with no bytes): the last answer is an end note that says what
      // went wrong, and the conversation is cut (all an older browser sees).
      server_.Answer(conv_, waiting_.front(), {true, Proxy_EncodeEnd(end_)});
      waiting_.pop_front();
      server_.Disconnect(conv_);
      Retire();
      return;
    }
    // A normal end is an empty answer, and the conversation is not cut.
    server_.Answer(conv_, waiting_.front(), {true, ""});  // no bytes: the end
    waiting_.pop_front();
  }
  // A fully sent buffer is cleared; otherwise the sent part is erased only once it passes the
  // low-water mark, so erase does not run for each block.
  if (out_at_ == out_.size()) {
    out_.clear();
    out_at_ = 0;
  } else if (out_at_ > kOutputLowWater) {
    out_.erase(0, out_at_);
    out_at_ = 0;
  }
  // The fetch thread is unblocked once the unsent output drops below the low-water mark.
  if (paused_ && out_.size() - out_at_ < kOutputLowWater) {
    paused_ = false;
    if (AsyncThread* t = Async_ThreadById(thread_id)) Async_UnblockThread(t);
  }
}

void Relay::OnTimeout() {
  // The timer ran out before the request was whole: there is no fetch to stop, so the conversation
  // is cut.
  if (!started_ && !upstream_done_) {
    LogFailure("the browser's request did not arrive in time");
    ended_ = true;
    server_.Disconnect(conv_);
    Retire();
    return;
  }
  StopFetch();
  if (socket != 0) CloseSocket(socket);
  socket = 0;
  // Both tables are indexed by step_ in the order lookup, connect, send, receive.
  static const char* const kStep[] = {"find its address", "connect", "send the request", "answer"};
  static const ProxyEnd kEnd[] = {ProxyEnd::kLookupTimedOut, ProxyEnd::kCannotConnect,
                                  ProxyEnd::kCannotSend, ProxyEnd::kNoDataInTime};
  Fail(504,
       "The system '" + request().target.host + "' took too long to " +
           kStep[static_cast<int>(step_)] + ".",
       kEnd[static_cast<int>(step_)]);
}

// thread_id is cleared before the destroy, so a second call finds no thread.
void Relay::StopFetch() {
  if (thread_id == 0) return;
  AsyncThread* thread = Async_ThreadById(thread_id);
  thread_id = 0;
  if (thread) Async_DestroyThread(thread);
}

void Relay::StopTimer() {
  if (timer_ != 0) platform::eventLoop().stopTimer(timer_);
  timer_ = 0;
}

// Ordinary lines print only with log_requests; LogFailure always prints.
void Relay::Log(const std::string& what) const {
  if (!options_.log_requests) return;
  LogFailure(what);
}

void Relay::LogFailure(const std::string& what) const {
  std::fprintf(stderr, "kestravon-proxy: [%u] %s\n", conv_, what.c_str());
}

// Retiring runs from a zero-delay timer so the relay is not deleted while its own methods, such as
// Serve, are still running; repeated calls start only one timer.
void Relay::Retire() {
  if (retire_timer_ != 0) return;
  retire_timer_ = platform::eventLoop().startTimer(
      platform::Millis{0}, platform::TimerKind::OneShot, [this](platform::TimerId) {
        retire_timer_ = 0;
        // A copy: retiring deletes this relay
        // and the function with it.
        auto retire = retire_;
        if (retire) retire();
      });
}

}  // namespace kv::proxy
