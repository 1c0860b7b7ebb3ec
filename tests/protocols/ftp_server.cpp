// The scripted FTP server; see ftp_server.h.
#include "protocols/ftp_server.h"

#include <algorithm>

#include "protocols/test_sockets.h"

namespace kv::test {

// The listener is opened, and port_ filled in by LoopbackListener, before the acceptor thread
// starts, so port() is usable as soon as the constructor returns.
ScriptedFtpServer::ScriptedFtpServer(Options options) : options_(std::move(options)) {
  listen_fd_ = LoopbackListener(&port_);
  acceptor_ = std::thread([this] { Accept(); });
}

// stop_ is set first because the accept and serve loops check it and pass it to AwaitReadable. The
// acceptor is joined before threads_ is walked, since only it adds to that vector. The listener is
// closed last, once nothing can accept on it.
ScriptedFtpServer::~ScriptedFtpServer() {
  stop_ = true;
  acceptor_.join();
  for (std::thread& t : threads_)
    t.join();
  ::close(listen_fd_);
}

std::vector<std::string> ScriptedFtpServer::Commands() {
  std::lock_guard lock(mutex_);
  return commands_;
}

// Uses shutdown rather than close. Each descriptor stays owned by its Serve thread, which then
// sees the end of input, leaves its loop and closes the descriptor itself.
void ScriptedFtpServer::DropConnections() {
  std::lock_guard lock(mutex_);
  for (int fd : open_)
    ::shutdown(fd, SHUT_RDWR);
}

void ScriptedFtpServer::Accept() {
  while (!stop_) {
    if (!AwaitReadable(listen_fd_, stop_)) continue;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Counts every accepted connection, including ones that have since closed.
    ++connections_;
    std::lock_guard lock(mutex_);
    // The descriptor is recorded and its thread started under the lock, which Serve's final
    // removal and DropConnections also take.
    open_.push_back(fd);
    threads_.emplace_back([this, fd] { Serve(fd); });
  }
}

// Appends the final CR LF only. A multi-line reply such as the greeting carries its inner CR LF
// inside line. Callers here ignore the result.
bool ScriptedFtpServer::Send(int fd, const std::string& line) {
  return WriteAll(fd, line + "\r\n");
}

void ScriptedFtpServer::Serve(int fd) {
  std::string pending;
  std::string user;
  std::string directory = "/";
  bool logged_in = false;
  // Holds the listener of the last PASV, or -1. A new PASV closes the old one, and accept_data
  // closes it after one accept, so each PASV serves one transfer.
  int passive_fd = -1;
  auto close_passive = [&] {
    if (passive_fd >= 0) ::close(passive_fd);
    passive_fd = -1;
  };
  // The data connection of the last PASV, once the client has made it.
  auto accept_data = [&]() -> int {
    if (passive_fd < 0 || !AwaitReadable(passive_fd, stop_)) return -1;
    int data = ::accept4(passive_fd, nullptr, nullptr, SOCK_CLOEXEC);
    close_passive();
    return data;
  };
  Send(fd, "220-Scripted FTP server.\r\n220 Ready.");
  while (!stop_) {
    // Bytes are buffered in pending until a whole CR LF-ended line is there, so a command split
    // over several recv calls is handled once; a bare LF does not end a command.
    std::size_t end = pending.find("\r\n");
    if (end == std::string::npos) {
      if (!AwaitReadable(fd, stop_)) break;
      char buffer[4096];
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      pending.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    std::string line = pending.substr(0, end);
    // Every line is recorded before it is answered, including lines refused for want of a login.
    pending.erase(0, end + 2);
    {
      std::lock_guard lock(mutex_);
      commands_.push_back(line);
    }
    // verb is everything before the first space and argument everything after it, spaces included,
    // or "" when there is none: "RETR /a b" gives "RETR" and "/a b".
    std::string verb = line.substr(0, line.find(' '));
    std::string argument =
        line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
    if (verb == "USER") {
      user = argument;
      // Any USER undoes an earlier login, even for the same name.
      logged_in = false;
      if (!options_.users.count(user)) {
        Send(fd, "530 This user may not log in.");
      } else {
        Send(fd, "331 Password, please.");
      }
    } else if (verb == "PASS") {
      auto it = options_.users.find(user);
      // For "anonymous" and "ftp" only being listed counts; any other user must send its exact
      // password. A PASS with no USER before it looks up the name "".
      bool anonymous = user == "anonymous" || user == "ftp";
      if (it != options_.users.end() && (anonymous || it->second == argument)) {
        logged_in = true;
        Send(fd, "230 Logged in.");
      } else {
        Send(fd, "530 Login incorrect.");
      }
    } else if (!logged_in) {
      Send(fd, "530 Please log in first.");
    } else if (verb == "PASV") {
      close_passive();
      // The reply splits the real port into high and low bytes: port 50000 gives ",195,80" because
      // 195 * 256 + 80 = 50000.
      std::uint16_t port = 0;
      passive_fd = LoopbackListener(&port);
      // With passive_reply set, the listener is still opened, but the client is told whatever the
      // test wrote.
      if (options_.passive_reply) {
        Send(fd, *options_.passive_reply);
      } else {
        Send(fd, "227 Entering Passive Mode (" + options_.passive_address + "," +
                     std::to_string(port / 256) + "," + std::to_string(port % 256) + ").");
      }
    } else if (verb == "TYPE") {
      Send(fd, "200 Type set to " + argument + ".");
    } else if (verb == "CWD") {
      // Only names listed in directories are accepted, compared as the whole argument.
      if (options_.directories.count(argument)) {
        directory = argument;
        Send(fd, "250 Directory changed.");
      } else {
        Send(fd, "550 No such directory.");
      }
    } else if (verb == "RETR" || verb == "NLST") {
      std::string bytes;
      std::string opening = "150 Here it comes.";
      if (verb == "RETR") {
        auto it = options_.files.find(argument);
        if (it == options_.files.end()) {
          Send(fd, "550 Not a plain file.");
          continue;
        }
        bytes = it->second;
        if (options_.announce_length) {
          opening = "150 Opening BINARY mode data connection for " + argument + " (" +
                    std::to_string(bytes.size()) + " bytes).";
        }
      } else {
        // A directory with no entry gives an empty listing; otherwise each name goes on its own CR
        // LF-ended line.
        for (const std::string& name : options_.directories[directory])
          bytes += name + "\r\n";
      }
      // The 150 reply is sent only after the client has connected to the passive port. Without a
      // PASV, or when the accept fails, the answer is 425 and no 150 is sent.
      int data = accept_data();
      if (data < 0) {
        Send(fd, "425 No data connection.");
        continue;
      }
      Send(fd, opening);
      WriteAll(data, bytes);
      ::close(data);
      // The data is written in full and its connection closed before 226 or 426 is sent, so even
      // an aborted transfer has delivered every byte.
      Send(fd, options_.abort_transfers ? "426 Connection closed; transfer aborted."
                                        : "226 Transfer complete.");
    } else if (verb == "QUIT") {
      Send(fd, "221 Goodbye.");
      break;
    } else {
      Send(fd, "502 Not implemented.");
    }
  }
  // On every way out of the loop, fd leaves open_ under the lock before it is closed, so
  // DropConnections never shuts down a descriptor number that has been closed and reused.
  close_passive();
  std::lock_guard lock(mutex_);
  open_.erase(std::remove(open_.begin(), open_.end(), fd), open_.end());
  ::close(fd);
}

}  // namespace kv::test
