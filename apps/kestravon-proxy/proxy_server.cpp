// The proxy server; see proxy_server.h.
#include "proxy_server.h"

#include "http_text.h"
#include "net/proxy_wire.h"

namespace kv::proxy {

// Registers the service with the IPC server and keeps one Relay per conversation. A connect on the
// proxy topic creates a relay, whose retire callback erases it from the map. Pokes and requests on
// the proxy item in text format go to that relay, and the rest are refused. A disconnect destroys
// the relay, and Stop, also run by the destructor, drops every relay before unregistering.
ProxyServer::ProxyServer(platform::EventLoop& loop, ProxyOptions options)
    : options_(std::move(options)), ipc_(loop) {}

ProxyServer::~ProxyServer() {
  Stop();
}

Relay* ProxyServer::Find(IpcConv conv) {
  auto it = relays_.find(conv);
  return it == relays_.end() ? nullptr : it->second.get();
}

bool ProxyServer::Start() {
  IpcServerHandlers h;
  h.on_connect = [this](IpcConv conv, std::string_view topic) {
    if (!EqualNoCase(topic, kProxyTopic)) return false;
    // A second connect with the same conversation replaces the relay, and the older one is
    // destroyed.
    relays_[conv] =
        std::make_unique<Relay>(ipc_, conv, options_.relay, [this, conv] { relays_.erase(conv); });
    return true;
  };
  h.on_poke = [this](IpcConv conv, std::string_view item, std::uint16_t format,
                     std::string_view data) {
    Relay* relay = Find(conv);
    return relay && EqualNoCase(item, kProxyItem) && format == kIpcFormatText &&
           relay->OnPoke(data);
  };
  h.on_request = [this](IpcConv conv, std::uint32_t transaction, std::string_view item,
                        std::uint16_t format) -> std::optional<IpcReply> {
    Relay* relay = Find(conv);
    if (!relay || !EqualNoCase(item, kProxyItem) || format != kIpcFormatText) {
      return IpcReply{false, {}};
    }
    if (!relay->OnRequest(transaction)) return IpcReply{false, {}};
    // nullopt means no reply yet; the relay answers the transaction itself through
    // IpcServer::Answer.
    return std::nullopt;  // answered by the relay, now or when data comes
  };
  h.on_disconnect = [this](IpcConv conv) {
    // The browser has gone: its fetch stops with it.
    relays_.erase(conv);
  };
  return ipc_.Register(options_.service, std::move(h));
}

void ProxyServer::Stop() {
  relays_.clear();
  ipc_.Unregister();
}

}  // namespace kv::proxy
