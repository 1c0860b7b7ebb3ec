// Running loads; see load_run.h.
#include "access/load_run.h"

#include "access/load_request.h"
#include "access/url.h"
#include "access/url_record.h"
#include "core/error.h"
#include "core/messages.h"

namespace kv {

namespace {

// "This program doesn't support the protocol for accessing '%s'."

constexpr int kFollowing = 1;

// An address is empty when there is no URL record or its current address holds no characters.
bool AddressIsEmpty(const LoadRequest& request) {
  return !request.url || request.url->current.empty();
}

// The method and post data are not carried over, so every redirected step is sent with method 0
// (GET) and no body; the URL record is shared, and its current address is the one the protocol
// moved to.
std::unique_ptr<LoadRequest> RedirectRequest(const LoadRequest& caller) {
  auto request = LoadRequest_New();
  request->wanted_output = caller.wanted_output;
  request->url = caller.url;
  // A download must keep delivering its bytes as they are, and a save must still
  // go where it was asked to.
  request->flags = caller.flags;
  request->referer = caller.referer;
  request->save = caller.save;
  request->save_path = caller.save_path;
  request->reload = caller.reload;
  return request;
}

}  // namespace

bool Load_ThreadIsEnding() {
  AsyncThread* thread = Async_CurrentThread();
  return thread != nullptr && thread->dying;
}

bool Load_PushProtocol(BrowserWindow* window, LoadRequest* request, int* result) {
  const AccessProtocol* protocol = Protocol_Find(*request);
  if (!protocol) {
    if (!(request->flags & kLoadQuiet)) {
      Error_Report(window, kMsgNoProtocol, Url_ForDisplay(request->url->current));
    }
    *result = kLoadHandled;  // the message is the answer: nothing more to say
    return false;
  }
  if (protocol->state_fn) {
    // The pushed frame writes *result when it ends; the caller reads it on its next step.
    Async_PushFrame(protocol->state_fn, std::make_unique<LoadData>(request, result));
    return true;
  }
  *result = protocol->routine(window, request);
  return false;
}

int Load_Run(BrowserWindow* window, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<LoadData>(data);
  if (state != STATE_INIT || Load_ThreadIsEnding()) return STATE_DONE;
  if (AddressIsEmpty(*d.request)) {
    *d.result = 0;
    return STATE_DONE;
  }
  // A request whose wanted output is 0 asks for presentation.
  if (d.request->wanted_output == 0) d.request->wanted_output = Format_Atom(kFormatPresent);
  return Load_PushProtocol(window, d.request, d.result) ? 1 : STATE_DONE;
}

int Load_RunFollowingRedirects(BrowserWindow* window, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<RedirectLoadData>(data);
  if (state == STATE_ABORT || (state == STATE_INIT && Load_ThreadIsEnding())) {
    d.own.reset();
    return STATE_DONE;
  }
  if (state == STATE_INIT) {
    if (AddressIsEmpty(*d.request)) {
      *d.result = 0;
      return STATE_DONE;
    }
    if (d.request->wanted_output == 0) d.request->wanted_output = Format_Atom(kFormatPresent);
    // The fetched address is kept so that a redirect back to the same address can be caught.
    d.fetched = d.request->url->current;
    Load_PushProtocol(window, d.request, d.result);
    // The next step reads *d.result whether the protocol was pushed or ran at once.
    return kFollowing;
  }

  int result = *d.result;
  if (result == kLoadMoved) {
    const std::string& next = d.request->url->current;
    // For example, with redirects already at 20, a 21st kLoadMoved fails the load with 0; so does
    // a move to the address just fetched, which would otherwise loop.
    if (d.redirects >= kMaxRedirects || next == d.fetched) {
      d.own.reset();
      *d.result = 0;
      return STATE_DONE;
    }
    ++d.redirects;
    d.fetched = next;
    // The request of the previous redirect goes now; the caller's own never does.
    d.own = RedirectRequest(*d.request);
    Load_PushProtocol(window, d.own.get(), d.result);
    return kFollowing;
  }
  d.own.reset();
  *d.result = result == kLoadHandled ? 1 : 0;
  return STATE_DONE;
}

void Load_PushFollowingRedirects(LoadRequest* request, int* result) {
  Async_PushFrame(Load_RunFollowingRedirects, std::make_unique<RedirectLoadData>(request, result));
}

}  // namespace kv
