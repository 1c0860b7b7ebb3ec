// The server side of conversations; see server.h.
#include "ipc/server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/str.h"
#include "ipc/channel.h"
#include "ipc/runtime_dir.h"

namespace kv {

// One record per accepted socket, held by shared_ptr so that a caller can keep it alive after the
// map entry is erased; a hello_timer of 0 means no hello timer is pending.
struct IpcServer::Connection {
  std::shared_ptr<IpcChannel> channel;
  bool open = false;  // said hello and was let in
  platform::TimerId hello_timer = 0;
};

namespace {

// Copies the path with its terminating NUL, so the path must fit sun_path; Ipc_ServicePath only
// hands out paths of names whose file name fits a socket address.
sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

// Whether a server answers at `path`. A socket file nobody listens on refuses the
// connection: its server died without cleaning up.
bool SomeoneListens(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr = AddressOf(path);
  // A refused connection means a stale file, and EAGAIN (a full backlog) still counts as a live
  // server; the probe socket is closed either way.
  bool live =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 || errno == EAGAIN;
  ::close(fd);
  return live;
}

}  // namespace

IpcServer::IpcServer(platform::EventLoop& loop) : loop_(loop) {}

IpcServer::~IpcServer() {
  Unregister();
}

bool IpcServer::Register(std::string_view service, IpcServerHandlers handlers) {
  if (registered()) return false;
  auto path = Ipc_ServicePath(service);
  if (!path || !Ipc_EnsureRuntimeDirectory()) return false;
  struct stat st {};
  // lstat does not follow a symlink, so a symlink at the path is refused as "not a socket" rather
  // than followed.
  if (::lstat(path->c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode) || SomeoneListens(*path)) {
      Ipc_SetLastError(*path + (S_ISSOCK(st.st_mode) ? " is served by another program"
                                                     : " exists and is not a socket"));
      return false;
    }
    ::unlink(path->c_str());
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr = AddressOf(*path);
  // The stat after bind records the device and inode of the file just made, which Unregister
  // compares before unlinking.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd, 64) != 0 || ::stat(path->c_str(), &st) != 0) {
    Ipc_SetLastError(*path + ": " + std::strerror(errno));
    std::fprintf(stderr, "kestravon: cannot serve %s: %s\n", path->c_str(), std::strerror(errno));
    ::close(fd);
    return false;
  }
  path_dev_ = st.st_dev;
  path_ino_ = st.st_ino;
  listen_fd_ = fd;
  path_ = *path;
  service_ = service;
  handlers_ = std::move(handlers);
  // The watch is set up last, so a failure above leaves no watch behind; its callback captures
  // `this`, which the destructor's Unregister removes.
  listen_watch_ = loop_.watchFd(fd, platform::kFdRead, [this](int, unsigned) { OnAccept(); });
  return true;
}

void IpcServer::Unregister() {
  // The map is emptied before any channel closes, so a close callback that reaches Remove finds
  // nothing and no disconnect handler runs.
  auto all = std::move(connections_);
  connections_.clear();
  for (auto& [conv, c] : all) {
    if (c->hello_timer != 0) loop_.stopTimer(c->hello_timer);
    c->channel->Close();
  }
  if (listen_watch_ != 0) loop_.unwatchFd(listen_watch_);
  listen_watch_ = 0;
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    // Only our own socket file is removed: a later server may have replaced it.
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0 && st.st_dev == path_dev_ && st.st_ino == path_ino_) {
      ::unlink(path_.c_str());
    }
  }
  listen_fd_ = -1;
}

void IpcServer::OnAccept() {
  for (;;) {
    // The listening socket is non-blocking, so the loop takes every pending connection on one
    // wake-up.
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // EAGAIN: all taken; anything else: try again on the next wake-up
    // The peer is checked before any channel exists, so nothing is read from a refused socket.
    if (!Ipc_PeerAllowed(fd)) {
      auto uid = Ipc_PeerUid(fd);
      std::fprintf(stderr, "kestravon: %s: refused a connection from uid %ld\n", service_.c_str(),
                   uid ? static_cast<long>(*uid) : -1L);
      ::close(fd);
      continue;
    }
    // The limit counts conversations still waiting for hello as well as open ones.
    if (connections_.size() >= kIpcMaxConversations) {
      ::close(fd);
      continue;
    }
    IpcConv conv = next_conv_++;
    // The counter skips 0 when it wraps, so 0 is never handed out as a conversation id.
    if (next_conv_ == 0) next_conv_ = 1;
    auto c = std::make_shared<Connection>();
    c->channel = IpcChannel::Create(loop_, fd);
    c->hello_timer = loop_.startTimer(kIpcHelloTimeout, platform::TimerKind::OneShot,
                                      [this, conv](platform::TimerId) {
                                        auto it = connections_.find(conv);
                                        if (it == connections_.end()) return;
                                        // The timer is firing, so it is cleared before Remove,
                                        // which would otherwise stop it.
                                        it->second->hello_timer = 0;
                                        Remove(conv, true);
                                      });
    // The entry is stored before reading starts, so a frame or close that arrives afterwards finds
    // its conversation.
    connections_[conv] = c;
    c->channel->Start([this, conv](IpcFrame&& f) { OnFrame(conv, std::move(f)); },
                      [this, conv] { Remove(conv, true); });
  }
}

void IpcServer::OnFrame(IpcConv conv, IpcFrame&& frame) {
  auto it = connections_.find(conv);
  if (it == connections_.end()) return;
  // This local reference keeps the connection alive while handlers run, even if one of them
  // removes the conversation.
  std::shared_ptr<Connection> c = it->second;
  if (!c->open) {
    if (frame.type != IpcFrameType::kHello) {
      Remove(conv, true);
      return;
    }
    loop_.stopTimer(c->hello_timer);
    c->hello_timer = 0;
    // Hello succeeds only with the protocol version, the service name in any case, and a topic
    // (frame.data) that on_connect accepts.
    bool ok = frame.format == kIpcProtocolVersion && Str_EqualNoCase(frame.item, service_) &&
              (!handlers_.on_connect || handlers_.on_connect(conv, frame.data));
    IpcFrame ack;
    ack.type = IpcFrameType::kHelloAck;
    ack.status = ok ? IpcFrameStatus::kOk : IpcFrameStatus::kRefused;
    // The acknowledgement goes out even on refusal, so the client learns why the conversation
    // ends. Remove then skips on_disconnect, because `open` is still false.
    c->channel->Send(ack);
    if (ok) {
      c->open = true;
    } else {
      Remove(conv, true);
    }
    return;
  }
  // This refused reply with no data is what a client gets when no on_request handler is set.
  IpcReply reply{false, {}};
  switch (frame.type) {
    case IpcFrameType::kRequest:
      if (handlers_.on_request) {
        auto answer = handlers_.on_request(conv, frame.transaction, frame.item, frame.format);
        // The request handler keeps the transaction number and later passes it to Answer.
        if (!answer) return;  // answered later
        reply = std::move(*answer);
      }
      break;
    case IpcFrameType::kPoke:
      reply.ok = handlers_.on_poke && handlers_.on_poke(conv, frame.item, frame.format, frame.data);
      break;
    case IpcFrameType::kExecute:
      reply.ok = handlers_.on_execute && handlers_.on_execute(conv, frame.data);
      break;
    default:
      Remove(conv, true);  // only a client's transactions may come now
      return;
  }
  Answer(conv, frame.transaction, reply);
}

bool IpcServer::Answer(IpcConv conv, std::uint32_t transaction, const IpcReply& reply) {
  auto it = connections_.find(conv);
  // A conversation that has not finished hello cannot be answered.
  if (it == connections_.end() || !it->second->open) return false;
  IpcFrame frame;
  frame.type = IpcFrameType::kReply;
  frame.status = reply.ok ? IpcFrameStatus::kOk : IpcFrameStatus::kRefused;
  frame.transaction = transaction;
  frame.data = reply.data;
  return it->second->channel->Send(frame);
}

void IpcServer::Remove(IpcConv conv, bool tell_handler) {
  auto it = connections_.find(conv);
  if (it == connections_.end()) return;
  std::shared_ptr<Connection> c = it->second;
  connections_.erase(it);
  if (c->hello_timer != 0) loop_.stopTimer(c->hello_timer);
  c->channel->Close();
  // on_disconnect runs only for conversations that were let in, and never for Disconnect or
  // Unregister.
  if (tell_handler && c->open && handlers_.on_disconnect) handlers_.on_disconnect(conv);
}

void IpcServer::Disconnect(IpcConv conv) {
  Remove(conv, false);
}

bool IpcServer::IsConnected(IpcConv conv) const {
  auto it = connections_.find(conv);
  return it != connections_.end() && it->second->open;
}

// Only open conversations are counted; connections still awaiting hello are not.
std::size_t IpcServer::conversations() const {
  std::size_t n = 0;
  for (const auto& [conv, c] : connections_)
    n += c->open ? 1 : 0;
  return n;
}

}  // namespace kv
