// A scripted Gopher server on 127.0.0.1 for tests, on a thread of its own: each
// connection sends one line, gets the reply the script has for it (or an empty
// one), and is closed. It records every line it heard, without its CR LF.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv::test {

class ScriptedGopherServer {
 public:
  explicit ScriptedGopherServer(std::map<std::string, std::string> replies);
  ~ScriptedGopherServer();
  ScriptedGopherServer(const ScriptedGopherServer&) = delete;
  ScriptedGopherServer& operator=(const ScriptedGopherServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::vector<std::string> Lines();
  int Connections() const { return connections_; }

 private:
  void Serve();

  std::map<std::string, std::string> replies_;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::vector<std::string> lines_;
  std::thread thread_;
};

}  // namespace kv::test
