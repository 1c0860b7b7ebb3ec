// The HTTP client: loads one URL with one HTTP/1.0 request on one connection. It
// is the protocol of "http:" URLs and of every URL that goes through the proxy.
//
// Http_Load is the state function of the "http" protocol, pushed with a LoadData
// (access/protocol.h). It builds the
// request, lets the security modules see it, looks the server (or the proxy) up,
// connects, sends, reads the status line and the headers, and then by the status:
// delivers the body into the stream stack built for its type, follows a move,
// runs a challenge cycle through the modules (at most three), or reports what
// went wrong. The connection is closed after the response.
//
// *result (the load result codes of load_request.h): kLoadHandled when the
// response was handled (delivered, or a message already given), kLoadMoved when
// the URL record's current address now holds the Location, -1 when the look-up,
// connect, send or transfer failed or a body ended before its length, -2 when the
// request could not be built.
#pragma once

#include "core/async.h"

namespace kv {

int Http_Load(BrowserWindow* window, int state, FrameDataPtr& data);

}  // namespace kv
