// The Gopher client run by the proxy server; see gopher_fetch.h.
#include "protocols/gopher_fetch.h"

#include "net/connection.h"
#include "net/host_lookup.h"
#include "protocols/gopher_menu.h"
#include "protocols/gopher_request.h"

namespace kv {

namespace {

// The states a fetch moves through after STATE_INIT. Each handler pushes one step and returns the
// state to resume at, and Gopher_Fetch calls the matching handler once that step has finished.
enum GopherState : int {
  kLookedUp = 1,
  kConnected,
  kSent,
  kReceived,
  kResumed,
};

// Lives across every step of one fetch. It owns the socket, and the destructor closes it when the
// frame is dropped before Close ran.
struct GopherFetch : FrameData {
  GopherFetch(GopherFetchInput in, std::unique_ptr<FetchSink> out)
      : input(std::move(in)), sink(std::move(out)) {}
  ~GopherFetch() override {
    if (socket != 0) CloseSocket(socket);
  }

  GopherFetchInput input;
  std::unique_ptr<FetchSink> sink;
  GopherRequest request;
  HostAddressList addresses;
  // Start converts the address's port with Sock_Htons, and the lookup and connect steps use it
  // through this field.
  std::uint16_t port = 0;  // network order
  Socket socket = 0;
  // Each pushed step writes here: negative on failure, and for a receive the number of bytes read,
  // with 0 when the server closed the connection.
  int result = 0;
  std::unique_ptr<GopherMenu> menu;
  std::unique_ptr<GopherCso> phone_book;
  // Set in Sent, written by Body ahead of the first body bytes. It is also written by the final
  // empty Body call when no bytes came, so an empty answer still has its head.
  std::string head;  // sent with the first bytes of the answer
  std::uint64_t body = 0;
  char buffer[16384];
};

// Resetting to 0 keeps the destructor and a later abort from closing the same socket again.
void Close(GopherFetch& f) {
  if (f.socket != 0) CloseSocket(f.socket);
  f.socket = 0;
}

int Failed(GopherFetch& f, const std::string& reason, ProxyEnd end) {
  Close(f);
  f.sink->Fail(502, reason, end);
  return STATE_DONE;
}

// The body is known whole, so the head carries its size, unlike the streamed heads built with
// std::nullopt.
int Whole(GopherFetch& f, int status, std::string_view reason, std::string_view fields,
          std::string body) {
  std::uint64_t size = body.size();
  f.sink->Answer(Fetch_Head(status, reason, fields, size) + body);
  f.sink->End(status, size);
  return STATE_DONE;
}

// Bytes of the answer's body; the head goes out with the first of them.
void Body(GopherFetch& f, std::string_view bytes) {
  if (!f.head.empty()) {
    f.sink->Answer(f.head);
    f.head.clear();
  }
  // A feed that completed no line yet gives empty text; the head has already gone out above, and
  // nothing else is counted.
  if (bytes.empty()) return;
  f.body += bytes.size();
  f.sink->Answer(bytes);
}

int Receive(GopherFetch& f) {
  f.sink->BeginStep(FetchSink::Step::kReceive);
  ReceiveSome_Push(f.socket, f.buffer, &f.result);
  return kReceived;
}

int Start(GopherFetch& f) {
  // Checked before parsing: a HEAD or POST gets a 501 page without any lookup or connection.
  if (f.input.method != "GET") {
    std::string page = Fetch_Page(501, "Not Implemented", {}, "Not Implemented",
                                  "Gopher addresses can only be fetched.");
    f.sink->Answer(page);
    f.sink->End(501, 0);
    return STATE_DONE;
  }
  GopherRequestResult parsed = Gopher_ParseRequest(f.input.path);
  if (!parsed.request) {
    std::string page = Fetch_Page(400, "Bad Request", {}, "Bad Request", parsed.error);
    f.sink->Answer(page);
    f.sink->End(400, 0);
    return STATE_DONE;
  }
  f.request = std::move(*parsed.request);
  // For example "/7/find" without "?words" is answered here and never connects; type '2' chooses
  // the phone book's wording.
  if (f.request.AsksForWords()) {
    return Whole(f, 200, "OK", "Content-Type: text/html\r\n",
                 Gopher_SearchPage(f.input.url, f.request.type == '2'));
  }
  f.sink->BeginStep(FetchSink::Step::kLookup);
  f.port = Sock_Htons(f.input.port);
  HostLookup_Push(f.input.host, &f.addresses, &f.port, &f.result);
  return kLookedUp;
}

int LookedUp(GopherFetch& f) {
  if (f.result < 0) {
    return Failed(f, "The proxy could not find an address for the system '" + f.input.host + "'.",
                  ProxyEnd::kNoAddress);
  }
  f.sink->BeginStep(FetchSink::Step::kConnect);
  ConnectHost_Push(&f.socket, &f.addresses, f.port, &f.result);
  return kConnected;
}

int Connected(GopherFetch& f) {
  if (f.result < 0) {
    return Failed(f, "The proxy could not connect to the system '" + f.input.host + "'.",
                  ProxyEnd::kCannotConnect);
  }
  f.sink->BeginStep(FetchSink::Step::kSend);
  SendAll_Push(f.socket, f.request.line, &f.result);
  return kSent;
}

int Sent(GopherFetch& f) {
  if (f.result < 0) {
    return Failed(f, "The selector could not be sent to the system '" + f.input.host + "'.",
                  ProxyEnd::kCannotSend);
  }
  // Search results ('7') are read as menus, and phone-book answers as CSO lines. Every other type
  // streams its bytes untouched under the fields its type gives.
  switch (f.request.type) {
    case '1':
    case '7':
      f.menu = std::make_unique<GopherMenu>();
      f.head = Fetch_Head(200, "OK", "Content-Type: text/html\r\n", std::nullopt);
      break;
    case '2':
      f.phone_book = std::make_unique<GopherCso>();
      f.head = Fetch_Head(200, "OK", "Content-Type: text/html\r\n", std::nullopt);
      break;
    default:
      f.head = Fetch_Head(200, "OK", Gopher_TypeFields(f.request.type), std::nullopt);
  }
  return Receive(f);
}

int Received(GopherFetch& f) {
  if (f.result < 0) {
    return Failed(f, "The connection to the system '" + f.input.host + "' failed.",
                  ProxyEnd::kClosed);
  }
  // Closing the connection marks the end of the answer. Finish hands over a last line without a
  // line end and closes the page's markup.
  if (f.result == 0) {
    Close(f);
    if (f.menu) Body(f, f.menu->Finish());
    if (f.phone_book) Body(f, f.phone_book->Finish());
    Body(f, {});
    f.sink->End(200, f.body);
    return STATE_DONE;
  }
  std::string_view bytes(f.buffer, static_cast<std::size_t>(f.result));
  if (f.menu) {
    Body(f, f.menu->Feed(bytes));
  } else if (f.phone_book) {
    Body(f, f.phone_book->Feed(bytes));
  } else {
    Body(f, bytes);
  }
  // When the sink is full, the thread blocks here; once woken, kResumed goes straight back to
  // receiving.
  if (f.sink->Full()) {
    f.sink->Pause();
    Async_BlockThread(Async_CurrentThread());
    return kResumed;
  }
  return Receive(f);
}

}  // namespace

std::string Gopher_TypeFields(char type) {
  switch (type) {
    case '4':
      return "Content-Type: application/mac-binhex40\r\nContent-Transfer-Encoding: 8bit\r\n";
    case '6':
      return "Content-Type: application/uuencoded\r\nContent-Transfer-Encoding: 8bit\r\n";
    case '5':
    case '9':
      return {};
    case 'I':
    case 'g':
      return "Content-Type: image/gif\r\n";
    case 'h':
      return "Content-Type: text/html\r\n";
    case 's':
      return "Content-Type: audio/basic\r\n";
    default:
      return "Content-Type: text/plain\r\n";
  }
}

std::unique_ptr<FrameData> GopherFetch_New(GopherFetchInput input,
                                           std::unique_ptr<FetchSink> sink) {
  return std::make_unique<GopherFetch>(std::move(input), std::move(sink));
}

// Each call runs one handler for the state the last pushed step returns to, until STATE_DONE or
// STATE_ABORT.
int Gopher_Fetch(BrowserWindow*, int state, FrameDataPtr& data) {
  auto& f = FrameData_As<GopherFetch>(data);
  switch (state) {
    case STATE_INIT:
      return Start(f);
    case kLookedUp:
      return LookedUp(f);
    case kConnected:
      return Connected(f);
    case kSent:
      return Sent(f);
    case kReceived:
      return Received(f);
    case kResumed:
      return Receive(f);
    case STATE_ABORT:
      Close(f);
      return STATE_ABORT;
    // An unknown state ends the fetch.
    default:
      return STATE_DONE;
  }
}

}  // namespace kv
