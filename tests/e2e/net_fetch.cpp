// kv_net_fetch: fetches URLs with the engine's own connection functions, for
// the end-to-end tests. All fetches run at once, each a cooperative thread of
// HostLookup, ConnectHost, SendAll and ReceiveSome over the bound socket table:
// the proxy binding (talking to kestravon-proxy, any address it serves) or the
// direct one (http addresses).
//
//   kv_net_fetch --binding proxy|direct [--service NAME] [--header LINE]...
//                [--stop-after BYTES] URL OUT [URL OUT]...
//
// --stop-after closes each connection once that many bytes have come, the way a
// user stops a load.
//
// For each URL the body is written to OUT and "STATUS BODY-BYTES" printed on a
// line of its own (0 when no status line came), or "failed CODE" when a receive
// failed with that socket error code (what the proxy server's end note said). Exit
// 0 when every fetch reached the end of its data.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/async.h"
#include "core/hidden_window.h"
#include "core/main_loop.h"
#include "core/preferences.h"
#include "core/wait_table.h"
#include "net/net.h"
#include "platform/poll_event_loop.h"

namespace {

// One fetch; owned by main() so that its results outlive its thread.
struct Fetch {
  std::string host_port;  // for the look-up: "host:port"
  std::string request;
  kv::HostAddressList list;
  std::uint16_t port = 0;
  kv::Socket socket = 0;
  int result = 0;
  char buffer[4096];
  std::string response;
  bool ended = false;  // the end of data was reached
  int error = 0;       // the error code a failed receive gave
};

struct FetchFrame : kv::FrameData {
  Fetch* fetch = nullptr;
};

int running = 0;
std::size_t stop_after = 0;  // 0: read to the end

int FetchFn(kv::BrowserWindow*, int state, kv::FrameDataPtr& data) {
  Fetch& f = *kv::FrameData_As<FetchFrame>(data).fetch;
  switch (state) {
    case kv::STATE_INIT: {
      f.port = kv::Sock_Htons(80);
      auto r = std::make_unique<kv::HostLookupRequest>();
      r->list = &f.list;
      r->port = &f.port;
      r->host = f.host_port;
      r->result = &f.result;
      kv::Async_PushFrame(kv::HostLookup, std::move(r));
      return 1;
    }
    case 1: {
      if (f.result < 0) break;
      auto r = std::make_unique<kv::ConnectHostRequest>();
      r->socket = &f.socket;
      r->list = &f.list;
      r->port = f.port;
      r->result = &f.result;
      kv::Async_PushFrame(kv::ConnectHost, std::move(r));
      return 2;
    }
    case 2: {
      if (f.result < 0) break;
      auto r = std::make_unique<kv::SendAllRequest>();
      r->socket = f.socket;
      r->data = f.request.data();
      r->length = f.request.size();
      r->result = &f.result;
      kv::Async_PushFrame(kv::SendAll, std::move(r));
      return 3;
    }
    case 3:
    case 4: {
      if (f.result < 0) {
        if (state == 4) f.error = -f.result;
        break;
      }
      if (state == 4) {
        if (f.result == 0) {
          f.ended = true;
          break;
        }
        f.response.append(f.buffer, static_cast<std::size_t>(f.result));
        if (stop_after != 0 && f.response.size() >= stop_after) break;
      }
      auto r = std::make_unique<kv::ReceiveSomeRequest>();
      r->socket = f.socket;
      r->buffer = f.buffer;
      r->size = sizeof f.buffer;
      r->result = &f.result;
      kv::Async_PushFrame(kv::ReceiveSome, std::move(r));
      return 4;
    }
    default:
      break;
  }
  if (f.socket != 0) kv::CloseSocket(f.socket);
  f.socket = 0;
  if (--running == 0) kv::platform::eventLoop().quit(0);
  return kv::STATE_DONE;
}

// scheme://[user@]host[:port]/path -> host, port, path (through the proxy any
// scheme it serves; directly, http)
bool SplitUrl(std::string_view url, std::string* host, std::string* port, std::string* path) {
  std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return false;
  url.remove_prefix(scheme + 3);
  std::size_t slash = url.find('/');
  std::string_view authority = url.substr(0, slash);
  *path = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::size_t colon = authority.find(':');
  *host = authority.substr(0, colon);
  *port = colon == std::string_view::npos ? "80" : std::string(authority.substr(colon + 1));
  return !host->empty();
}

// The status code of a response, 0 when it has no status line.
int StatusOf(const std::string& response) {
  if (!response.starts_with("HTTP/")) return 0;
  std::size_t sp = response.find(' ');
  int code = 0;
  if (sp != std::string::npos && response.size() >= sp + 4) {
    std::from_chars(response.data() + sp + 1, response.data() + sp + 4, code);
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::string binding = "proxy";
  std::string service = "DDEPROXY";
  std::vector<std::string> headers;
  std::vector<std::pair<std::string, std::string>> jobs;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--binding" && i + 1 < argc) {
      binding = argv[++i];
    } else if (arg == "--service" && i + 1 < argc) {
      service = argv[++i];
    } else if (arg == "--header" && i + 1 < argc) {
      headers.emplace_back(argv[++i]);
    } else if (arg == "--stop-after" && i + 1 < argc) {
      std::string_view n = argv[++i];
      std::from_chars(n.data(), n.data() + n.size(), stop_after);
    } else if (i + 1 < argc) {
      jobs.emplace_back(argv[i], argv[i + 1]);
      ++i;
    } else {
      jobs.clear();
      break;
    }
  }
  if (jobs.empty() || (binding != "proxy" && binding != "direct")) {
    std::fputs(
        "usage: kv_net_fetch --binding proxy|direct [--service NAME] [--header LINE]... "
        "URL OUT...\n",
        stderr);
    return 2;
  }

  kv::platform::SystemClock clock;
  kv::platform::PollEventLoop loop(clock);
  kv::platform::setEventLoop(&loop);
  kv::Wait_Init();
  kv::Async_Init();
  kv::HiddenWindow_Create();
  kv::Prefs().dde_proxy_server = service;
  bool proxy = binding == "proxy";
  if (kv::Net_Bind(proxy ? 0 : 1, proxy ? 1 : 0) != 0) return 1;

  std::vector<std::unique_ptr<Fetch>> fetches;
  for (const auto& [url, out] : jobs) {
    std::string host, port, path;
    if (!SplitUrl(url, &host, &port, &path)) return 2;
    auto f = std::make_unique<Fetch>();
    // Through the proxy the whole URL goes on the request line; where to connect is
    // the proxy server's business.
    f->host_port = proxy ? "proxy" : host + ":" + port;
    f->request = "GET " + (proxy ? url : path) + " HTTP/1.0\r\n";
    if (!proxy) f->request += "Host: " + host + "\r\n";
    for (const auto& h : headers)
      f->request += h + "\r\n";
    f->request += "User-Agent: kv_net_fetch\r\n\r\n";
    auto frame = std::make_unique<FetchFrame>();
    frame->fetch = f.get();
    fetches.push_back(std::move(f));
    ++running;
    kv::Async_CreateThread(FetchFn, std::move(frame), nullptr);
  }
  kv::Startup_RunMainLoop();

  bool all_ended = true;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const Fetch& f = *fetches[i];
    std::size_t head_end = f.response.find("\r\n\r\n");
    std::size_t body_at = head_end == std::string::npos ? 0 : head_end + 4;
    std::string body = f.response.substr(StatusOf(f.response) ? body_at : 0);
    std::ofstream(jobs[i].second, std::ios::binary) << body;
    if (!f.ended && f.error != 0) {
      std::printf("failed %d\n", f.error);
    } else {
      std::printf("%d %zu\n", StatusOf(f.response), body.size());
    }
    all_ended = all_ended && f.ended;
  }
  kv::Net_Unbind();
  kv::HiddenWindow_Destroy();
  kv::platform::setEventLoop(nullptr);
  return all_ended ? 0 : 1;
}
