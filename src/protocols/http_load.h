// The HTTP client: loads one URL with one HTTP/1.0 request on one connection. It
// is the protocol of "http:" URLs and of every URL that goes through the proxy.
//
// Http_Load is a state function pushed with an HttpLoadStart. It builds the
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

#include <optional>
#include <string>

#include "core/async.h"

namespace kv {

struct LoadRequest;

// What the window's request does not hold yet, given with it.
struct HttpLoadExtras {
  std::optional<std::string> referer;    // the document the load was started from
  std::optional<std::string> post_data;  // for method 2
  std::string post_type;                 // the type of the post data
  bool reload = false;                   // the window's presentation request asks for a reload
};

struct HttpLoadStart : FrameData {
  HttpLoadStart(LoadRequest* request, int* result) : request(request), result(result) {}
  LoadRequest* request;
  int* result;
  HttpLoadExtras extras;
};

int Http_Load(BrowserWindow* window, int state, FrameDataPtr& data);

// What the client calls to repaint a window's document view (after a status
// whose body is not shown); none by default.
using HttpRepaint = void (*)(BrowserWindow* window);
void Http_SetRepaint(HttpRepaint repaint);

}  // namespace kv
