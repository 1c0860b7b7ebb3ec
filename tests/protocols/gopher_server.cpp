// The scripted Gopher server; see gopher_server.h.
#include "protocols/gopher_server.h"

#include "protocols/test_sockets.h"

namespace kv::test {

// The listener is opened and port_ filled in before the serving thread starts.
ScriptedGopherServer::ScriptedGopherServer(std::map<std::string, std::string> replies)
    : replies_(std::move(replies)) {
  listen_fd_ = LoopbackListener(&port_);
  thread_ = std::thread([this] { Serve(); });
}

// The listener is closed only after the joined thread can no longer accept on it.
ScriptedGopherServer::~ScriptedGopherServer() {
  stop_ = true;
  thread_.join();
  ::close(listen_fd_);
}

std::vector<std::string> ScriptedGopherServer::Lines() {
  std::lock_guard lock(mutex_);
  return lines_;
}

// Serves one connection at a time. It reads until a CR LF, end of input or stop, records the text
// before the first CR LF (all of it if none came), writes the scripted reply only on an exact
// match, then closes. Bytes after the CR LF are ignored.
void ScriptedGopherServer::Serve() {
  while (!stop_) {
    if (!AwaitReadable(listen_fd_, stop_)) continue;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Counted at accept, before any line is read.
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
    if (it != replies_.end()) WriteAll(fd, it->second);
    ::close(fd);
  }
}

}  // namespace kv::test
