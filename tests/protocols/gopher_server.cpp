// The scripted Gopher server; see gopher_server.h.
#include "protocols/gopher_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv::test {

namespace {

bool AwaitReadable(int fd, const std::atomic<bool>& stop) {
  for (int waited = 0; waited < 10000 && !stop; waited += 50) {
    pollfd p{fd, POLLIN, 0};
    int n = ::poll(&p, 1, 50);
    if (n > 0) return true;
    if (n < 0) return false;
  }
  return false;
}

}  // namespace

ScriptedGopherServer::ScriptedGopherServer(std::map<std::string, std::string> replies)
    : replies_(std::move(replies)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&in), sizeof in);
  ::listen(listen_fd_, 8);
  socklen_t len = sizeof in;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&in), &len);
  port_ = ntohs(in.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

ScriptedGopherServer::~ScriptedGopherServer() {
  stop_ = true;
  thread_.join();
  ::close(listen_fd_);
}

std::vector<std::string> ScriptedGopherServer::Lines() {
  std::lock_guard lock(mutex_);
  return lines_;
}

void ScriptedGopherServer::Serve() {
  while (!stop_) {
    if (!AwaitReadable(listen_fd_, stop_)) continue;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    std::string heard;
    while (heard.find("\r\n") == std::string::npos && AwaitReadable(fd, stop_)) {
      char buffer[1024];
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      heard.append(buffer, static_cast<std::size_t>(n));
    }
    std::string line = heard.substr(0, heard.find("\r\n"));
    {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    }
    auto it = replies_.find(line);
    if (it != replies_.end()) {
      std::string_view reply = it->second;
      while (!reply.empty()) {
        ssize_t n = ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        if (n <= 0) break;
        reply.remove_prefix(static_cast<std::size_t>(n));
      }
    }
    ::close(fd);
  }
}

}  // namespace kv::test
