// The proxy binding: socket calls carried over IPC conversations with the proxy
// server program (kestravon-proxy), which does the real networking.
//
// Each socket is one conversation with the service named by the DDEProxyServer
// setting, topic "HTTP", item "GET", text format. Bytes given to send are poked as
// blocks of a 2-byte little-endian length and up to 65,535 bytes (a longer send
// goes out as several blocks). Bytes come back as the answers of asynchronous
// requests, one block each in the same layout (net/proxy_wire.h). A request
// answered with no bytes ends the data: recv answers 0. An end note that names a
// failure, or the conversation ending first, ends it with an error: recv answers
// -1 with the code that names what went wrong (Proxy_EndError), every time, so a
// cut answer never reads as a whole one. The first request goes out when
// the caller first asks for NET_FD_READ after connect, each further one when the
// bytes of the previous block have all been handed out.
//
// Sockets have values from PROXY_SOCKET up; several may be open at once, each with
// its own conversation, so a new socket never cuts an open one. Where the
// destination is the proxy server's business: connect ignores the address, and the
// name and address conversions answer 0.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ipc/ipc.h"
#include "net/proxy_wire.h"
#include "net/socket_table.h"

namespace kv {

inline constexpr Socket PROXY_SOCKET = 3550;
inline constexpr int kMaxProxySockets = 64;

const SocketTable& ProxySockets_Table();
// Ends every proxy conversation (unbinding, tests).
void ProxySockets_CloseAll();
int ProxySockets_OpenCount();
// The conversation of a proxy socket, 0 when it has none (tests, diagnostics).
IpcConv ProxySockets_Conversation(Socket s);

// An asynchronous request of `conv` completed with `data` (a block). Data for a
// conversation that no socket owns any more is dropped.
void Proxy_OnData(IpcConv conv, std::string_view data);
// The socket error code a reader gets for an answer that ended as `end` says (0
// for a complete one).
int Proxy_EndError(ProxyEnd end);

// `conv` ended. Only the socket that owns it is affected; the bytes it has
// received are still handed out before the end of data.
void Proxy_OnDisconnect(IpcConv conv);

}  // namespace kv
