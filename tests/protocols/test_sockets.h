// The few socket steps the scripted servers of these tests share: a listener on a
// free port of 127.0.0.1, a bounded wait for input, and a whole write.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string_view>

namespace kv::test {

// A listening socket on 127.0.0.1; its port in *port.
inline int LoopbackListener(std::uint16_t* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&in), sizeof in);
  ::listen(fd, 8);
  socklen_t len = sizeof in;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&in), &len);
  *port = ntohs(in.sin_port);
  return fd;
}

// Waits for `fd` to be readable while the server is not told to stop; false when
// it is stopped or 10 s pass.
inline bool AwaitReadable(int fd, const std::atomic<bool>& stop) {
  for (int waited = 0; waited < 10000 && !stop; waited += 50) {
    pollfd p{fd, POLLIN, 0};
    int n = ::poll(&p, 1, 50);
    if (n > 0) return true;
    if (n < 0) return false;
  }
  return false;
}

inline bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace kv::test
