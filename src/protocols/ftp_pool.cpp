// Kept FTP control connections; see ftp_pool.h.
#include "protocols/ftp_pool.h"

#include <list>

#include "core/str.h"
#include "net/connection.h"
#include "platform/event_loop.h"

namespace kv {

namespace {

// A timer of 0 means no idle timer is running for the entry.
struct Entry {
  FtpPoolKey key;
  FtpKept kept;
  platform::TimerId timer = 0;
};

// Oldest first.
std::list<Entry>& Entries() {
  // A std::list keeps each element's iterator valid until that element is erased, so the idle
  // timer can hold one.
  static std::list<Entry> entries;
  return entries;
}

bool Matches(const FtpPoolKey& a, const FtpPoolKey& b) {
  return a.port == b.port && a.user == b.user && Str_EqualNoCase(a.host, b.host);
}

void Close(Entry& entry) {
  if (entry.timer != 0) platform::eventLoop().stopTimer(entry.timer);
  entry.timer = 0;
  // A socket of 0 stands for none, so closing twice does nothing.
  if (entry.kept.socket != 0) CloseSocket(entry.kept.socket);
  entry.kept.socket = 0;
}

// An idle connection has nothing to say: anything waiting on it (the server's
// notice that it is closing, the end of the connection) makes it useless.
bool StillIdle(Socket socket) {
  char byte;
  // Only a would-block error counts as idle. Any byte read, a return of 0 (the peer closed) or
  // another error ends the connection's use; the byte read is lost, but the connection is closed
  // anyway.
  int n = Sock_Recv(socket, std::span<char>(&byte, 1), 0);
  return n < 0 && Sock_GetLastError() == WSAEWOULDBLOCK;
}

}  // namespace

std::optional<FtpKept> FtpPool_Take(const FtpPoolKey& key,
                                    const std::optional<std::string>& password) {
  auto& entries = Entries();
  for (auto it = entries.begin(); it != entries.end();) {
    // A request without a password matches on host, port and user alone.
    if (!Matches(it->key, key) || (password && *password != it->kept.password)) {
      ++it;
      continue;
    }
    // Stale matches are closed and removed on the way, so the search goes on to the next one.
    if (!StillIdle(it->kept.socket)) {
      Close(*it);
      it = entries.erase(it);
      continue;
    }
    // The timer is stopped here rather than by Close, because the socket moves out to the caller
    // and stays open.
    if (it->timer != 0) platform::eventLoop().stopTimer(it->timer);
    FtpKept kept = std::move(it->kept);
    entries.erase(it);
    return kept;
  }
  return std::nullopt;
}

void FtpPool_Put(const FtpPoolKey& key, FtpKept kept) {
  auto& entries = Entries();
  // The front is the oldest, so the pool never holds more than kFtpPoolMax.
  if (entries.size() >= kFtpPoolMax) {
    Close(entries.front());
    entries.pop_front();
  }
  entries.push_back(Entry{key, std::move(kept), 0});
  auto it = std::prev(entries.end());
  it->timer = platform::eventLoop().startTimer(kFtpIdleClose, platform::TimerKind::OneShot,
                                               [it](platform::TimerId) {
                                                 // The timer is cleared first because it has already
                                                 // fired; Close then only closes the socket.
                                                 it->timer = 0;
                                                 Close(*it);
                                                 Entries().erase(it);
                                               });
}

void FtpPool_CloseAll() {
  for (Entry& entry : Entries())
    Close(entry);
  Entries().clear();
}

std::size_t FtpPool_Size() {
  return Entries().size();
}

}  // namespace kv
