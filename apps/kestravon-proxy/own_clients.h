// The addresses the proxy server fetches with clients of its own instead of
// relaying to an http server: ftp and gopher. Each runs as the relay's fetch thread and
// writes its answer through the relay as an HTTP/1.0 response.
#pragma once

#include "core/async.h"

namespace kv::proxy {

class Relay;

// Starts the client for the relay's request; null when no thread could be made.
AsyncThread* OwnClient_Start(Relay& relay);

}  // namespace kv::proxy
