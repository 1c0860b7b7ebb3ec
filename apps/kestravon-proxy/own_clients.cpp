// The proxy server's own clients; see own_clients.h.
#include "own_clients.h"

#include "http_text.h"
#include "protocols/fetch_sink.h"
#include "protocols/ftp_fetch.h"
#include "protocols/ftp_request.h"
#include "protocols/gopher_fetch.h"
#include "protocols/gopher_request.h"
#include "relay.h"

namespace kv::proxy {

namespace {

// The relay as the place a client puts its answer.
class RelaySink final : public FetchSink {
 public:
  // Starts the fetch thread for a request the proxy answers with its own gopher or FTP client
  // instead of relaying it to an http server. OwnClient_Start builds the client's input from the
  // parsed request and gives it a RelaySink. The sink forwards each of the client's calls (steps,
  // answer bytes, end, failure, back-pressure) to the Relay, so the relay's step timer, output
  // buffer and end notes work as for an http fetch. Any scheme other than gopher goes to the FTP
  // client.
  explicit RelaySink(Relay& relay) : relay_(relay) {}
  void BeginStep(Step step) override {
    static const Relay::Step kSteps[] = {Relay::Step::kLookup, Relay::Step::kConnect,
                                         Relay::Step::kSend, Relay::Step::kReceive};
    // The table maps by position, so the sink's steps and the relay's must both keep the order
    // lookup, connect, send, receive.
    relay_.BeginStep(kSteps[static_cast<int>(step)]);
  }
  void Answer(std::string_view bytes) override { relay_.Deliver(bytes); }
  void End(int status, std::uint64_t body_bytes) override { relay_.DeliverEnd(status, body_bytes); }
  void Fail(int status, const std::string& reason, ProxyEnd end) override {
    relay_.Fail(status, reason, end);
  }
  bool Full() const override { return relay_.OutputFull(); }
  void Pause() override { relay_.PauseForBrowser(); }

 private:
  Relay& relay_;
};

std::optional<std::string> FieldOf(const ProxyRequest& request, std::string_view name) {
  for (const auto& [field, value] : request.headers)
    if (EqualNoCase(field, name)) return value;
  return std::nullopt;
}

}  // namespace

AsyncThread* OwnClient_Start(Relay& relay) {
  const ProxyRequest& request = relay.request();
  const TargetUrl& target = request.target;
  if (target.scheme == "gopher") {
    GopherFetchInput input;
    input.method = request.method;
    input.host = target.host;
    input.port = target.port_given ? target.port : kGopherPort;
    input.path = target.path;
    // The URL handed to the gopher client has no query, and a port only when one was written.
    input.url = "gopher://" + target.host;
    if (target.port_given) input.url += ":" + Decimal(target.port);
    input.url += target.path.substr(0, target.path.find('?'));
    return Async_CreateThread(Gopher_Fetch,
                              GopherFetch_New(std::move(input), std::make_unique<RelaySink>(relay)),
                              nullptr);
  }
  FtpFetchInput input;
  input.method = request.method;
  input.host = target.host;
  input.port = target.port_given ? target.port : kFtpPort;
  // The userinfo and any Authorization header go only to the FTP client, for its login.
  input.userinfo = target.userinfo;
  input.path = target.path;
  input.authorization = FieldOf(request, "Authorization");
  return Async_CreateThread(
      Ftp_Fetch, FtpFetch_New(std::move(input), std::make_unique<RelaySink>(relay)), nullptr);
}

}  // namespace kv::proxy
