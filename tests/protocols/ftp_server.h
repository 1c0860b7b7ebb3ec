// A small FTP server on 127.0.0.1 for the FTP client's tests, on threads of its
// own (one per control connection). It serves files and directories from memory,
// logs users in from a table, opens a passive-mode listener for each PASV, and can
// misbehave as a test asks: write another address (or a whole other reply) for
// PASV, abort every transfer with 426, refuse passive mode. It records every
// command line it hears.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kv::test {

class ScriptedFtpServer {
 public:
  struct Options {
    // User name → password; "anonymous" and "ftp" log in with any password when
    // listed (their password is ignored).
    std::map<std::string, std::string> users{{"anonymous", ""}};
    std::map<std::string, std::string> files;                     // path → bytes
    std::map<std::string, std::vector<std::string>> directories;  // path → names
    // The address part of the PASV reply ("h1,h2,h3,h4"); the port is the real one.
    std::string passive_address = "127,0,0,1";
    std::optional<std::string> passive_reply;  // the whole reply to PASV instead
    bool abort_transfers = false;              // 426 after the data
    bool announce_length = true;               // the 150 reply of RETR names the file's length
  };

  explicit ScriptedFtpServer(Options options);
  ~ScriptedFtpServer();
  ScriptedFtpServer(const ScriptedFtpServer&) = delete;
  ScriptedFtpServer& operator=(const ScriptedFtpServer&) = delete;

  std::uint16_t port() const { return port_; }
  // Every command line heard so far, over all connections, in order.
  std::vector<std::string> Commands();
  int Connections() const { return connections_; }
  // Closes every control connection it holds open (a server that timed them out).
  void DropConnections();

 private:
  void Accept();
  void Serve(int fd);
  bool Send(int fd, const std::string& line);

  Options options_;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::vector<std::string> commands_;
  std::vector<int> open_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace kv::test
