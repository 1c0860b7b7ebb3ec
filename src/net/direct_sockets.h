// The direct binding: the socket table on POSIX non-blocking TCP sockets.
//
// Sockets are handles of this binding's own table (from 1 up, never 0, not reused
// until the range wraps), each owning its file descriptor. WSAAsyncSelect watches
// the descriptor on the program's event loop and posts each requested event once:
// NET_FD_CONNECT when a connect finishes (with its error), NET_FD_READ when data is
// waiting (again after the next recv), NET_FD_WRITE when sending is possible (again
// after a send that would block), NET_FD_CLOSE when the peer has ended, and
// NET_FD_ACCEPT for a listening socket (again after accept). Asking again with
// WSAAsyncSelect re-arms every event, so a condition that already holds is posted.
// Errors are the socket library's codes (wsa_errors.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "net/socket_table.h"

namespace kv {

const SocketTable& DirectSockets_Table();
// Closes every socket of the binding (unbinding, tests).
void DirectSockets_CloseAll();
int DirectSockets_OpenCount();

// The classic parse of a numeric IPv4 address: one to four parts separated by dots,
// each decimal, octal (leading 0) or hexadecimal (0x), the last part filling the
// remaining bytes. Nothing may follow. Network byte order; nullopt when it is not a
// numeric address.
std::optional<std::uint32_t> Net_ParseInetAddr(std::string_view text);
// A numeric IPv6 address in its text form ("::1", "2001:db8::8:800:200c:417a", an
// IPv4 tail allowed), without brackets or zone; nullopt when it is not one.
std::optional<std::array<std::uint8_t, 16>> Net_ParseInet6Addr(std::string_view text);

}  // namespace kv
