// The server side of conversations: a service registered by name, its
// conversations and their transactions.
//
// Each IpcServer serves one service on the event loop it is given (a server may run
// on another OS thread with a loop of its own). Connections from other users are
// refused before a byte is read; a connection must say hello with the service's
// name (any letter case) and a topic that the connect handler accepts. Requests may
// be answered at once (the handler returns the reply) or later with Answer(), in any
// order. A conversation ends when either side disconnects; the disconnect handler
// runs for every conversation the client ended or that broke.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ipc/frame.h"
#include "ipc/ipc.h"
#include "platform/event_loop.h"

namespace kv {

class IpcChannel;

struct IpcReply {
  bool ok = true;
  std::string data;
};

struct IpcServerHandlers {
  // A client asks to open a conversation on `topic`. Absent: every topic is taken.
  std::function<bool(IpcConv conv, std::string_view topic)> on_connect;
  // A request. Returning a reply answers it now; nullopt means Answer() comes later.
  // Absent: requests are refused.
  std::function<std::optional<IpcReply>(IpcConv conv, std::uint32_t transaction,
                                        std::string_view item, std::uint16_t format)>
      on_request;
  // A poke; true acknowledges it. Absent: pokes are refused.
  std::function<bool(IpcConv conv, std::string_view item, std::uint16_t format,
                     std::string_view data)>
      on_poke;
  // An execute; true acknowledges it. Absent: refused.
  std::function<bool(IpcConv conv, std::string_view command)> on_execute;
  // The conversation ended from the client's side (or broke).
  std::function<void(IpcConv conv)> on_disconnect;
};

// Connections that have not said hello within this time are dropped.
inline constexpr platform::Millis kIpcHelloTimeout{10000};
inline constexpr std::size_t kIpcMaxConversations = 256;

class IpcServer {
 public:
  explicit IpcServer(platform::EventLoop& loop);
  ~IpcServer();
  IpcServer(const IpcServer&) = delete;
  IpcServer& operator=(const IpcServer&) = delete;

  // Creates the service's socket. False when the runtime directory is not safe, the
  // name is not valid, or a live server has the name already. A socket file left
  // behind by a server that died is replaced.
  bool Register(std::string_view service, IpcServerHandlers handlers);
  // Removes the socket and ends every conversation (no disconnect handler runs).
  void Unregister();
  bool registered() const { return listen_fd_ >= 0; }

  // Answers a request that was left for later. False when the conversation is gone.
  bool Answer(IpcConv conv, std::uint32_t transaction, const IpcReply& reply);
  // Ends a conversation from the server's side; the client sees it end.
  void Disconnect(IpcConv conv);
  bool IsConnected(IpcConv conv) const;
  std::size_t conversations() const;

 private:
  struct Connection;
  void OnAccept();
  void OnFrame(IpcConv conv, IpcFrame&& frame);
  // Forgets a conversation and closes its connection; `tell_handler` when it ended
  // from the client's side or broke.
  void Remove(IpcConv conv, bool tell_handler);

  platform::EventLoop& loop_;
  IpcServerHandlers handlers_;
  std::string service_;
  std::string path_;
  dev_t path_dev_ = 0;
  ino_t path_ino_ = 0;
  int listen_fd_ = -1;
  platform::WatchId listen_watch_ = 0;
  std::map<IpcConv, std::shared_ptr<Connection>> connections_;
  IpcConv next_conv_ = 1;
};

}  // namespace kv
