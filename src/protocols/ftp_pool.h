// Logged-in FTP control connections kept for the next request to the same server
// as the same user, so that browsing a server costs one passive-mode exchange per
// page instead of a connection and a login. A connection is kept only when it is
// idle: after its transfer's completion reply was read. It is keyed by host, port
// and user name; a request that carries a password reuses it only when the
// password is the one it logged in with. A kept connection is closed after
// kFtpIdleClose without use, when the pool is full (the oldest goes), and when the
// server has closed it or says something unasked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/socket_table.h"
#include "platform/clock.h"

namespace kv {

inline constexpr platform::Millis kFtpIdleClose{60000};
inline constexpr std::size_t kFtpPoolMax = 8;

struct FtpPoolKey {
  std::string host;  // compared without regard to case
  std::uint16_t port = 0;
  std::string user;  // empty: an anonymous login ("anonymous" or "ftp")
};

struct FtpKept {
  Socket socket = 0;
  NetAddress peer;  // where it is connected: the data connections go there too
  std::string password;
};

// A kept connection for the key, taken out of the pool; none when there is none
// that is still open and idle (or whose password differs from `password`).
std::optional<FtpKept> FtpPool_Take(const FtpPoolKey& key,
                                    const std::optional<std::string>& password);
// Keeps an idle, logged-in connection.
void FtpPool_Put(const FtpPoolKey& key, FtpKept kept);
// Closes every kept connection (the end of the program, tests).
void FtpPool_CloseAll();
std::size_t FtpPool_Size();

}  // namespace kv
