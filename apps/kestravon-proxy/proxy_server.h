// The proxy server: serves the proxy conversation under a service name (by default
// "DDEPROXY"), topic "HTTP", item "GET". Each conversation is one connection,
// carried by a Relay; any number may run at once.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ipc/server.h"
#include "relay.h"

namespace kv::proxy {

inline constexpr const char* kDefaultService = "DDEPROXY";

struct ProxyOptions {
  std::string service = kDefaultService;
  RelayOptions relay;
};

class ProxyServer {
 public:
  ProxyServer(platform::EventLoop& loop, ProxyOptions options);
  ~ProxyServer();
  ProxyServer(const ProxyServer&) = delete;
  ProxyServer& operator=(const ProxyServer&) = delete;

  // Registers the service. False when it cannot (see IpcServer::Register).
  bool Start();
  // Ends every conversation and removes the service.
  void Stop();
  std::size_t conversations() const { return relays_.size(); }

 private:
  Relay* Find(IpcConv conv);

  ProxyOptions options_;
  IpcServer ipc_;
  std::map<IpcConv, std::unique_ptr<Relay>> relays_;
};

}  // namespace kv::proxy
