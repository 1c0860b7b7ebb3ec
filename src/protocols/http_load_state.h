// The frame data of the HTTP client and the steps its files share (private to
// src/protocols). http_load.cpp has the connection states and the module hooks,
// http_response.cpp reads the response, http_deliver.cpp streams the body.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "access/format.h"
#include "access/input_chunk.h"
#include "access/load_request.h"
#include "access/stream.h"
#include "net/host_lookup.h"
#include "net/socket_table.h"
#include "platform/clock.h"
#include "protocols/content_coding.h"
#include "protocols/http_load.h"
#include "protocols/http_message.h"
#include "protocols/http_texts.h"
#include "protocols/security_modules.h"

namespace kv {

struct LoginRequest;

// States of Http_Load.
enum HttpState : int {
  kHttpLookedUp = 1,
  kHttpConnected = 2,
  kHttpSent = 3,
  kHttpHeadersRead = 4,
  kHttpDelivering = 6,
  kHttpAfterModalResponse = 7,
  kHttpAfterModalRequest = 10,
  kHttpAfterLogin = 11,
};

struct HttpLoad : FrameData {
  LoadRequest* request = nullptr;
  int* result = nullptr;
  int status_count = 0;  // status entries pushed and not yet popped
  std::unique_ptr<InputChunk> input;
  Socket socket = 0;
  int step = 0;               // what the sub-operations write
  std::int64_t received = 0;  // body bytes delivered
  std::string status_line;
  StreamPtr stream;
  bool delivering = false;   // the stream's start-up step has answered
  bool input_ended = false;  // the data ended while the header block was read
  ContentCoding coding = ContentCoding::kIdentity;  // of the body, from its head
  std::string coding_name;                          // as the head gave it
  ContentDecoder* decoder = nullptr;                // `stream` when it decodes the body
  std::optional<platform::Millis> deadline;         // the end of the whole-load limit
  std::string request_text;
  HostAddressList addresses;
  std::uint16_t port = 0;  // network order
  std::unique_ptr<HttpMessage> request_message;
  std::unique_ptr<HttpMessage> response;
  const HttpHeader* challenge = nullptr;  // in `response`
  SecurityModule* module = nullptr;
  int attempts = 0;  // challenge cycles done
  std::unique_ptr<HttpMessage> replacement;
  int decision = SPM_OK;
  int modal_outcome = 0;  // 1 once a modal module call has run
  SpmContext context;
  // An FTP login through the proxy (ftp_login.h): which login the request carries,
  // the question while the dialog is open, and the name the user answered with.
  enum class FtpLoginUse { kNone, kKept, kAnswered };
  FtpLoginUse ftp_login = FtpLoginUse::kNone;
  std::shared_ptr<LoginRequest> ftp_question;
  bool ftp_password_only = false;
  std::string ftp_login_name;
};

// Out-of-memory pair 0: "process a network response".
void Http_ReportOutOfMemory(BrowserWindow* window);
void Http_PushStatus(BrowserWindow* window, HttpLoad& d, int level, HttpText text);
void Http_PopStatus(BrowserWindow* window, HttpLoad& d);
// A module's call made again where it may show dialogs: from the hidden window,
// outside every thread step, with the window's threads held, while the status line
// shows `status`. Returns `next`, the state that reads the outcome.
int Http_CallModally(BrowserWindow* window, HttpLoad& d, HttpText status, int next,
                     std::function<int()> call);

// Ends the load with `result`: closes the connection, frees the input and both
// messages, pops what is left of its status entries, resets the content length.
int Http_Finish(BrowserWindow* window, HttpLoad& d, int result);
// Classifies the response whose header block has been read (state 4).
int Http_ReadResponse(BrowserWindow* window, HttpLoad& d);
// Acts on a module's answer to a challenge (after a modal call too).
int Http_ActOnChallenge(BrowserWindow* window, HttpLoad& d);
// Goes back to the look-up with the same request (a module answered a challenge).
int Http_SendAgain(BrowserWindow* window, HttpLoad& d);
// Closes the connection and its whole-load time-out.
void Http_CloseConnection(HttpLoad& d);
// Builds the stream stack for the response's type and starts its delivery.
int Http_Deliver(BrowserWindow* window, HttpLoad& d);
// State 6: one step of the delivery.
int Http_DeliverStep(BrowserWindow* window, HttpLoad& d);
// Whether the whole-load limit has run out.
bool Http_PastDeadline(const HttpLoad& d);
// The load took longer than the whole-load limit: says so, and fails.
int Http_TimeLimitReached(BrowserWindow* window, HttpLoad& d);
// A receive that failed with `result` (minus a socket error code): the message that
// names what went wrong, the stream aborted, the load failed with it reported
// (kLoadFailedReported), or failed for the loader to report when the code names
// nothing.
int Http_ReceiveFailed(BrowserWindow* window, HttpLoad& d, int result);
// A status whose body is not shown: the message (if any) and a repaint.
int Http_Report(BrowserWindow* window, HttpLoad& d, int pair);

}  // namespace kv
