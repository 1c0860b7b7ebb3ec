// The proxy binding: socket calls carried over IPC conversations with the proxy
// server program (kestravon-proxy), which does the real networking.
//
// Each socket is one conversation with the service named by the DDEProxyServer
// setting, topic "HTTP", item "GET", text format. Bytes given to send are poked as
// blocks of a 2-byte little-endian length and up to 65,535 bytes (a longer send
// goes out as several blocks). Bytes come back as the answers of asynchronous
// requests, one block each in the same layout; a request answered with no bytes,
// or the end of the conversation, ends the data. The first request goes out when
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
#include "net/socket_table.h"

namespace kv {

inline constexpr Socket PROXY_SOCKET = 3550;
inline constexpr int kMaxProxySockets = 64;
inline constexpr std::size_t kProxyMaxBlockData = 65535;
inline constexpr platform::Millis kProxyPokeTimeout{5000};
inline constexpr std::string_view kProxyTopic = "HTTP";
inline constexpr std::string_view kProxyItem = "GET";

const SocketTable& ProxySockets_Table();
// The service new sockets talk to: the DDEProxyServer setting, unless a service of
// this program's own is set (a proxy server it started for itself); empty clears it.
void ProxySockets_SetService(std::string service);
std::string ProxySockets_Service();
// Ends every proxy conversation (unbinding, tests).
void ProxySockets_CloseAll();
int ProxySockets_OpenCount();
// The conversation of a proxy socket, 0 when it has none (tests, diagnostics).
IpcConv ProxySockets_Conversation(Socket s);

// A block of the wire format: the length, then the bytes (at most 65,535).
std::string Proxy_EncodeBlock(std::string_view bytes);
// The bytes a block carries: its length field, cut to what the block holds.
// nullopt for a block too short to hold its length field.
std::optional<std::string_view> Proxy_DecodeBlock(std::string_view block);

// An asynchronous request of `conv` completed with `data` (a block). Data for a
// conversation that no socket owns any more is dropped.
void Proxy_OnData(IpcConv conv, std::string_view data);
// `conv` ended. Only the socket that owns it is affected; the bytes it has
// received are still handed out before the end of data.
void Proxy_OnDisconnect(IpcConv conv);

}  // namespace kv
