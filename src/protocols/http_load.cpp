// The HTTP client's state function: building the request with the modules'
// say, look-up, connect, send and the header read; see http_load.h.
#include "protocols/http_load.h"

#include <algorithm>

#include "access/browser_window.h"
#include "access/headers_read.h"
#include "access/load_request.h"
#include "access/load_run.h"
#include "access/protocol.h"
#include "access/url.h"
#include "access/url_record.h"
#include "access/window_frame.h"
#include "core/error.h"
#include "core/message_format.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/status.h"
#include "core/wait_table.h"
#include "net/connection.h"
#include "protocols/ftp_login.h"
#include "protocols/http_load_state.h"
#include "protocols/http_request.h"
#include "protocols/http_texts.h"

namespace kv {

namespace {

// Resets the per-attempt state so that Http_SendAgain can run the look-up again with the same
// request: input, content length, received count, end flag, whole-load deadline and content
// coding. A missing URL or an empty current address ends the load with kLoadBadRequest. The pushed
// look-up writes into d.addresses, d.port and d.step, which LookedUp reads in state kHttpLookedUp.
int LookUp(BrowserWindow* window, HttpLoad& d) {
  d.input.reset();
  d.request->content_length = 0;
  d.received = 0;
  d.input_ended = false;
  d.deadline.reset();
  d.coding = ContentCoding::kIdentity;
  d.coding_name.clear();
  if (!d.request->url || d.request->url->current.empty())
    return Http_Finish(window, d, kLoadBadRequest);
  // Port 80 in network order is the default; the look-up gets the port by address together with
  // the server text, which may carry a ":port".
  d.port = Sock_Htons(80);
  // The host (and port) the request goes to, never with a user name: see
  // SetRequestLine.
  HostLookup_Push(d.request_message->server, &d.addresses, &d.port, &d.step);
  return kHttpLookedUp;
}

// Acts on what the modules decided about the request before it goes out.
int Connect(BrowserWindow* window, HttpLoad& d) {
  // SPM_REPLACE sends the module's replacement instead of the built message. SPM_ENVELOPE is
  // refused with a message. Other decisions send the message as it stands.
  switch (d.decision) {
    case SPM_REPLACE:
      if (!d.replacement) {
        // Sending the request as built would ignore what the module asked for.
        Error_Report(window, kMsgText,
                     Message_Format(Http_TextOf(HttpText::kNoReplacement), {d.module->name}));
        return Http_Finish(window, d, kLoadBadRequest);
      }
      // The move leaves d.replacement empty.
      d.request_message = std::move(d.replacement);
      break;
    case SPM_ENVELOPE:
      Error_Report(window, kMsgText,
                   Message_Format(Http_TextOf(HttpText::kEnvelopeRefused),
                                  {d.module->name, kHttpProgramName}));
      return Http_Finish(window, d, kLoadBadRequest);
    default:
      break;
  }
  return LookUp(window, d);
}

// Whether the proxy must not answer from its cache: the window's load is a reload
// (its presentation request says so, also for the pictures of the page) and the
// Proxy_Cache setting is off.
bool NoCache(BrowserWindow* window, const LoadRequest& r) {
  // With the Proxy_Cache setting on, the answer is always false. Otherwise the window's
  // presentation request, when there is one, takes precedence over the request's own reload flag.
  if (Prefs().proxy_cache) return false;
  if (Window_Exists(window) && window->presentation) return window->presentation->reload;
  return r.reload;
}

// The LoadData in `data` is replaced by the HttpLoad. Its request and result pointers must be
// copied before the assignment on the next lines, because `start` refers to the frame data that
// the assignment frees.
int Start(BrowserWindow* window, FrameDataPtr& data) {
  auto& start = FrameData_As<LoadData>(data);
  auto load = std::make_unique<HttpLoad>();
  load->request = start.request;
  load->result = start.result;
  data = std::move(load);
  HttpLoad& d = FrameData_As<HttpLoad>(data);
  // A thread that is being destroyed calls a step that never ran only to release it.
  if (Load_ThreadIsEnding()) return Http_Finish(window, d, kLoadNetworkFailure);

  LoadRequest& r = *d.request;
  bool via_proxy = r.url && r.url->use_proxy;
  r.no_cache = NoCache(window, r);
  HttpRequestInput input;
  input.url = r.url ? std::string_view(r.url->current) : std::string_view();
  input.via_proxy = via_proxy;
  input.proxy = Prefs().proxy;
  input.method = r.method;
  input.converters = &r.converters;
  input.wanted_output = r.wanted_output;
  if (r.referer) input.referer = *r.referer;
  if (r.post_data) input.post_data = *r.post_data;
  input.post_type = r.post_type;
  input.no_cache = r.no_cache;
  std::optional<HttpMessage> built;
  // When memory runs out, the user is told here and the load ends as a bad request. A build that
  // fails in any other way ends the same way with no message.
  try {
    built = BuildHttpRequest(input);
  } catch (const std::bad_alloc&) {
    Http_ReportOutOfMemory(window);
  }
  if (!built) return Http_Finish(window, d, kLoadBadRequest);
  d.request_message = std::make_unique<HttpMessage>(std::move(*built));
  // The FTP login is applied before the modules list their abilities and pre-process the message,
  // so they see the request as it will be sent.
  d.context = SpmContext{window, d.request};
  FtpLogin_Authorize(d);

  SecurityModules_ListAbilities(d.context, *d.request_message);
  SpmDecision pre = SecurityModules_PreProcess(d.context, *d.request_message, &d.replacement, true);
  d.decision = pre.decision;
  d.module = pre.module;
  // The module wants dialogs. Its call is made again from Http_CallModally, and the load resumes
  // in kHttpAfterModalRequest, which pops the status and goes on through Connect. The lambda holds
  // `d` by reference; it stays valid because `d` is the frame data, which outlives the modal call.
  if (d.decision == SPM_WANT_MODAL && d.module) {
    SecurityModule* module = d.module;
    return Http_CallModally(
        window, d, HttpText::kPreprocessing, kHttpAfterModalRequest, [&d, module] {
          SpmArgs args;
          args.request = d.request_message.get();
          args.replacement = &d.replacement;
          args.non_modal = false;
          return SecurityModules_Call(*module, SpmOperation::kPreProcessRequest, d.context, args);
        });
  }
  return Connect(window, d);
}

// A nonzero step means the look-up failed, and the load ends with -1. The "connecting" status
// pushed here is popped by Connected on every path.
int LookedUp(BrowserWindow* window, HttpLoad& d) {
  if (d.step != 0) return Http_Finish(window, d, kLoadNetworkFailure);
  Http_PushStatus(window, d, -1, HttpText::kConnecting);
  ConnectHost_Push(&d.socket, &d.addresses, d.port, &d.step);
  return kHttpConnected;
}

int Connected(BrowserWindow* window, HttpLoad& d) {
  Http_PopStatus(window, d);
  if (d.step != 0) return Http_Finish(window, d, kLoadNetworkFailure);
  // Example: a limit of 30 gives 30000 ms. The product is computed in 64 bits, so a large setting
  // cannot overflow an int. The time left is clamped at zero, so a wait never gets a negative
  // time-out.
  if (Prefs().load_time_limit > 0) {
    // From here on the whole load has one limit; every wait on the socket ends at it.
    const platform::Millis limit{std::int64_t{Prefs().load_time_limit} * 1000};
    if (!d.deadline) d.deadline = platform::clock().now() + limit;
    Wait_StartTimeout(d.socket,
                      std::max(*d.deadline - platform::clock().now(), platform::Millis{0}));
  }
  Http_PushStatus(window, d, 2, HttpText::kSending);
  std::optional<std::string_view> post;
  if (d.request->post_data) post = *d.request->post_data;
  // The body is set just before serialising. A null result means that a CR, LF or NUL sits in the
  // request line or in a header; such a load ends with -1, not -2.
  Http_SetPostBody(*d.request_message, d.request->method, post);
  std::optional<std::string> text = SerializeHttpMessage(*d.request_message);
  if (!text) return Http_Finish(window, d, kLoadNetworkFailure);
  // The text is kept in `d` until Sent, which frees it once the pushed send has run.
  d.request_text = std::move(*text);
  SendAll_Push(d.socket, d.request_text, &d.step);
  return kHttpSent;
}

// Here only a negative step counts as a failed send. The header read reads from a new input chunk
// over the socket, expects a status line, and resumes in kHttpHeadersRead, which is
// Http_ReadResponse.
int Sent(BrowserWindow* window, HttpLoad& d) {
  d.request_text.clear();
  // clear() keeps the capacity, and the request may hold a large POST body; shrink_to_fit lets
  // that memory go.
  d.request_text.shrink_to_fit();
  Http_PopStatus(window, d);
  if (d.step < 0) return Http_Finish(window, d, kLoadNetworkFailure);
  d.input = Chunk_New(d.socket);
  auto read = std::make_unique<HeadersReadData>(d.input.get(), &d.step);
  read->status_line_expected = true;
  Async_PushFrame(Headers_Read, std::move(read));
  return kHttpHeadersRead;
}

int Abort(BrowserWindow* window, HttpLoad& d) {
  // The decoder is cleared before the stream is aborted, because it points at that stream.
  d.decoder = nullptr;
  Stream_Abort(std::move(d.stream), kStreamAbortThread);
  Http_Finish(window, d, kLoadNetworkFailure);
  return STATE_DONE;
}

}  // namespace

void Http_ReportOutOfMemory(BrowserWindow* window) {
  Error_Report(window, kMsgOutOfMemory,
               Messages_OutOfMemoryOperation(OutOfMemoryOperation::kProcessResponse,
                                             Prefs().use_japanese_dlgmsg));
}

// status_count pairs each push with one pop. Http_PopStatus does nothing at zero, so extra pops
// never take status entries that this load did not push.
void Http_PushStatus(BrowserWindow* window, HttpLoad& d, int level, HttpText text) {
  Status_Push(window, level, Http_TextOf(text));
  ++d.status_count;
}

void Http_PopStatus(BrowserWindow* window, HttpLoad& d) {
  if (d.status_count <= 0) return;
  Status_Pop(window);
  --d.status_count;
}

// modal_outcome is reset, and only the callback sets it to 1. If the modal call never runs, the
// state `next` sees 0 and treats the decision as SPM_ABORTED. The status pushed here is popped in
// that state.
int Http_CallModally(BrowserWindow* window, HttpLoad& d, HttpText status, int next,
                     std::function<int()> call) {
  d.modal_outcome = 0;
  Http_PushStatus(window, d, -1, status);
  ModalCall modal;
  modal.window = window;
  modal.callback = [&d, call = std::move(call)] {
    d.decision = call();
    d.modal_outcome = 1;
  };
  Async_PostModalCall(std::move(modal));
  return next;
}

// False when there is no deadline: the limit is off, or the load has not connected since the last
// look-up.
bool Http_PastDeadline(const HttpLoad& d) {
  return d.deadline && platform::clock().now() >= *d.deadline;
}

int Http_TimeLimitReached(BrowserWindow* window, HttpLoad& d) {
  d.decoder = nullptr;
  Stream_Abort(std::move(d.stream), 0);
  Error_Report(
      window, kMsgText,
      Message_Format(Http_TextOf(HttpText::kTimeLimit), {Url_ForDisplay(d.request->url->address),
                                                         std::to_string(Prefs().load_time_limit)}));
  return Http_Finish(window, d, kLoadFailedReported);
}

int Http_ReceiveFailed(BrowserWindow* window, HttpLoad& d, int result) {
  // A time-out counts as the whole-load limit only once the deadline has passed. Example: result
  // is -WSAETIMEDOUT after the deadline, so the time-limit message is given; before the deadline,
  // kMsgNoDataInTime is given.
  if (-result == WSAETIMEDOUT && Http_PastDeadline(d)) return Http_TimeLimitReached(window, d);
  d.decoder = nullptr;
  Stream_Abort(std::move(d.stream), 0);
  const std::string url = Url_ForDisplay(d.request->url->address);
  MessagePair pair = kMsgLoadFailed;
  std::string argument;
  switch (-result) {
    case WSAHOST_NOT_FOUND:
      pair = kMsgNoAddress;
      argument = Http_HostOf(d.request->url->address);
      break;
    case WSATRY_AGAIN:
      pair = kMsgLookupTimedOut;
      break;
    case WSAECONNREFUSED:
      pair = kMsgCannotConnect;
      break;
    case WSAECONNABORTED:
      pair = kMsgCannotSend;
      break;
    case WSAETIMEDOUT:
      pair = kMsgNoDataInTime;
      break;
    case WSAECONNRESET:
      pair = kMsgConnectionClosed;
      break;
    case NET_EBADANSWER:
      pair = kMsgNotUnderstood;
      argument = url;
      break;
    case NET_ENOPASSIVE:
      pair = kMsgNoPassiveMode;
      break;
    case NET_ETOOLARGE:
      // An over-large response is reported even for a quiet load.
      Error_Report(window, kMsgText, Message_Format(Http_TextOf(HttpText::kTooLarge), {url}));
      return Http_Finish(window, d, kLoadFailedReported);
    default:
      // A code with no message fails unreported, for the loader to report.
      return Http_Finish(window, d, kLoadNetworkFailure);
  }
  // For a quiet load the message is dropped, but the failure stays.
  if (d.request->flags & kLoadQuiet) return Http_Finish(window, d, kLoadNetworkFailure);
  Error_Report(window, pair, argument);
  return Http_Finish(window, d, kLoadFailedReported);
}

int Http_Report(BrowserWindow* window, HttpLoad& d, int pair) {
  // A negative pair means there is no message, only the repaint.
  if (pair >= 0) Error_Report(window, pair, Url_ForDisplay(d.request->url->address));
  // The window's document stays; its view is drawn afresh.
  if (Window_Exists(window) && window->frame) window->frame->RedrawView();
  return Http_Finish(window, d, kLoadHandled);
}

int Http_Finish(BrowserWindow* window, HttpLoad& d, int result) {
  *d.result = result;
  Http_CloseConnection(d);
  d.input.reset();
  d.status_line.clear();
  d.request_text.clear();
  d.request_message.reset();
  d.response.reset();
  d.replacement.reset();
  d.challenge = nullptr;
  while (d.status_count > 0)
    Http_PopStatus(window, d);
  if (d.request) d.request->content_length = 0;
  return STATE_DONE;
}

void Http_CloseConnection(HttpLoad& d) {
  // The whole-load time-out belongs to this connection, not to the next socket
  // that gets the same value.
  if (d.socket != 0) Wait_StopTimeout(d.socket);
  if (d.socket != 0) CloseSocket(d.socket);
  d.socket = 0;
}

int Http_SendAgain(BrowserWindow* window, HttpLoad& d) {
  Http_CloseConnection(d);
  d.response.reset();
  // The challenge points into the response, so both are dropped together. The request message and
  // the attempt count are kept for the next cycle.
  d.challenge = nullptr;
  return LookUp(window, d);
}

int Http_Load(BrowserWindow* window, int state, FrameDataPtr& data) {
  // STATE_INIT is handled before the cast, because `data` still holds the LoadData then.
  if (state == STATE_INIT) return Start(window, data);
  auto& d = FrameData_As<HttpLoad>(data);
  switch (state) {
    case kHttpLookedUp:
      return LookedUp(window, d);
    case kHttpConnected:
      return Connected(window, d);
    case kHttpSent:
      return Sent(window, d);
    case kHttpHeadersRead:
      return Http_ReadResponse(window, d);
    case kHttpDelivering:
      return Http_DeliverStep(window, d);
    case kHttpAfterModalResponse:
      Http_PopStatus(window, d);
      // An outcome other than 1 means that the modal call never ran, so the module's answer counts
      // as SPM_ABORTED.
      if (d.modal_outcome != 1) d.decision = SPM_ABORTED;
      return Http_ActOnChallenge(window, d);
    case kHttpAfterLogin:
      return FtpLogin_Answered(window, d);
    case kHttpAfterModalRequest:
      Http_PopStatus(window, d);
      if (d.modal_outcome != 1) d.decision = SPM_ABORTED;
      return Connect(window, d);
    case STATE_ABORT:
      return Abort(window, d);
    default:
      // An unknown state ends the load with -1.
      return Http_Finish(window, d, kLoadNetworkFailure);
  }
}

}  // namespace kv
