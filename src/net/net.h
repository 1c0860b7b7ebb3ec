// The network transport, as the protocol clients see it.
//
//   socket_table.h   the 28-entry socket table, its binding at start-up (direct,
//                    proxy or stubs) and the Sock_* forwarding functions
//   host_lookup.h    HostLookup / ResolveName with the ten-host cache
//   connection.h     OpenSocket, CloseSocket, DrainSocket and the state functions
//                    ConnectHost, ConnectAddress, SendAll, ReceiveSome
//
// The bindings themselves (direct_sockets.h, proxy_sockets.h, stub_sockets.h) and
// the look-up workers (host_resolver.h) are the folder's own business.
#pragma once

#include "net/connection.h"
#include "net/host_lookup.h"
#include "net/socket_table.h"
