// The scripted HTTP server; see scripted_server.h.
#include "protocols/scripted_server.h"

#include <charconv>

#include "protocols/test_sockets.h"

namespace kv::test {

namespace {

// Returns the announced body length, or 0 when there is none. Lowercasing a copy makes the search
// case-insensitive and keeps every offset, so the offset also applies to head. The 18 is the
// length of "\r\ncontent-length: ". The header is only found after a line break and with exactly
// one space; from_chars stops at the first non-digit, and when no digit follows, n stays 0.
std::size_t ContentLength(const std::string& head) {
  std::string lower;
  for (char c : head)
    lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  std::size_t at = lower.find("\r\ncontent-length: ");
  if (at == std::string::npos) return 0;
  std::size_t n = 0;
  const char* digits = head.data() + at + 18;
  std::from_chars(digits, head.data() + head.size(), n);
  return n;
}

}  // namespace

ScriptedServer::ScriptedServer(std::vector<Answer> script) : script_(std::move(script)) {
  // The port is known before the thread starts, so Base() is valid as soon as the constructor
  // returns.
  listen_fd_ = LoopbackListener(&port_);
  thread_ = std::thread([this] { Serve(); });
}

ScriptedServer::~ScriptedServer() {
  // With stop_ set, AwaitReadable returns within about 50 ms, so join does not wait for the 10 s
  // limit.
  stop_ = true;
  thread_.join();
  ::close(listen_fd_);
}

std::string ScriptedServer::Base() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> ScriptedServer::Requests(std::size_t connections) {
  std::unique_lock<std::mutex> lock(mutex_);
  served_.wait_for(lock, std::chrono::seconds(10), [&] { return requests_.size() >= connections; });
  // After the timeout this returns whatever has been recorded so far, which can be fewer than
  // `connections`.
  return requests_;
}

void ScriptedServer::Serve() {
  // One connection is accepted per answer; after the last answer the thread ends and further
  // connections are never accepted.
  for (const Answer& answer : script_) {
    if (!AwaitReadable(listen_fd_, stop_)) return;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    Answer1(fd, answer);
    ::close(fd);
  }
}

void ScriptedServer::Answer1(int fd, const Answer& answer) {
  std::string heard;
  char buf[4096];
  std::size_t head_end = std::string::npos;
  // Reads until the head and its announced body have arrived; for example, with the blank line
  // ending at byte 100 and Content-Length 5, it stops once 105 bytes are heard. It also stops when
  // the client stalls, closes or the server is stopped.
  while (head_end == std::string::npos || heard.size() < head_end + ContentLength(heard)) {
    if (!AwaitReadable(fd, stop_)) break;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    heard.append(buf, static_cast<std::size_t>(n));
    if (head_end == std::string::npos) {
      std::size_t blank = heard.find("\r\n\r\n");
      if (blank != std::string::npos) head_end = blank + 4;
    }
  }
  for (const std::string& piece : answer.pieces) {
    std::size_t at = 0;
    while (at < piece.size()) {
      ssize_t n = ::send(fd, piece.data() + at, piece.size() - at, MSG_NOSIGNAL);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
  }
  // A held answer sends no end of stream, so the client sees a body that stops coming without the
  // connection closing.
  if (!answer.hold) ::shutdown(fd, SHUT_WR);
  // Whatever still comes (the CR LF after a POST body) is read up to the client's
  // end, so that closing never resets a connection the client still reads.
  while (AwaitReadable(fd, stop_)) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    heard.append(buf, static_cast<std::size_t>(n));
  }
  // A request is recorded only once its connection has ended, which is what Requests() counts.
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.push_back(heard);
  served_.notify_all();
}

}  // namespace kv::test
