// A scripted HTTP server on 127.0.0.1 for tests, on a thread of its own. Each
// connection it accepts gets the next answer of its script: it reads the request
// (the header block and a body of the announced Content-length), writes the
// answer's pieces, and ends the connection (unless the answer holds it open, to
// see what the client does with a body that stops coming). It records what each
// connection sent.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv::test {

class ScriptedServer {
 public:
  struct Answer {
    Answer(std::string bytes) : pieces{std::move(bytes)} {}  // NOLINT: answers read as text
    Answer(const char* bytes) : pieces{bytes} {}             // NOLINT
    Answer(std::vector<std::string> p, bool hold_open = false)
        : pieces(std::move(p)), hold(hold_open) {}
    std::vector<std::string> pieces;  // written one after the other
    bool hold = false;                // keep the connection open after them
  };

  explicit ScriptedServer(std::vector<Answer> script);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  // "http://127.0.0.1:PORT"
  std::string Base() const;
  // The requests of the connections that have ended, each with everything the
  // client sent; waits (up to 10 s) until `connections` have ended.
  std::vector<std::string> Requests(std::size_t connections);

 private:
  void Serve();
  void Answer1(int fd, const Answer& answer);

  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::vector<Answer> script_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable served_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace kv::test
