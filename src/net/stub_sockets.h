// The "no network" binding: every entry fails at once, so that network loads fail
// cleanly while local files still work.
#pragma once

#include "net/socket_table.h"

namespace kv {

const SocketTable& StubSockets_Table();

}  // namespace kv
