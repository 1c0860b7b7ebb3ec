// Running the load of one request: find its protocol and let the client fetch it,
// once (Load_Run, for a window's main load, which follows redirects itself) or
// following redirects (Load_RunFollowingRedirects, for downloads and the readers
// that no window record drives).
#pragma once

#include <memory>
#include <string>

#include "access/protocol.h"

namespace kv {

// The most redirects one load follows; the next one fails the load, as does a
// redirect to the address that was just fetched.
inline constexpr int kMaxRedirects = 20;

// Pushed with a LoadData. *result: 0 for an empty address, else what the protocol
// left (kLoadHandled after the message for an address without a protocol).
int Load_Run(BrowserWindow* window, int state, FrameDataPtr& data);

// Pushed with a RedirectLoadData (Load_PushFollowingRedirects). *result: 1 when the data
// was handled, 0 when nothing was loaded. Each redirect makes a request of its own
// that keeps the caller's wanted output, flags, referer and save fields.
struct RedirectLoadData : LoadData {
  using LoadData::LoadData;
  std::unique_ptr<LoadRequest> own;  // the request of the latest redirect
  int redirects = 0;
  std::string fetched;  // the address the latest step fetched
};
int Load_RunFollowingRedirects(BrowserWindow* window, int state, FrameDataPtr& data);
// Only from inside a running state function.
void Load_PushFollowingRedirects(LoadRequest* request, int* result);

// The protocol step of both: finds the protocol and runs or pushes it. True when a
// frame was pushed (the result is written when it ends), false when *result is
// already written. Only from inside a running state function.
bool Load_PushProtocol(BrowserWindow* window, LoadRequest* request, int* result);

// True while the running thread is being destroyed. A load step that was never
// started is called once then, only to be released: it must start nothing.
bool Load_ThreadIsEnding();

}  // namespace kv
