// The FTP client run by the proxy server; see ftp_fetch.h.
#include "protocols/ftp_fetch.h"

#include <charconv>

#include "net/connection.h"
#include "net/host_lookup.h"
#include "protocols/ftp_listing.h"
#include "protocols/ftp_pool.h"
#include "protocols/ftp_reply.h"
#include "protocols/ftp_request.h"

namespace kv {

namespace {

enum FtpState : int {
  kLookedUp = 1,
  kConnected,
  kSent,
  kReceived,
  kDataConnected,
  kDataReceived,
  kResumed,
};

// The command whose reply is awaited.
enum class Await {
  kGreeting,
  kUser,
  kPassword,
  kAccount,
  kPassive,
  kType,
  kRetrieve,
  kChangeDirectory,
  kList,
  kCompletion,
};

// Who the login is tried as.
enum class Login { kGiven, kAnonymous, kFtp };

struct FtpFetch : FrameData {
  FtpFetch(FtpFetchInput in, std::unique_ptr<FetchSink> out)
      : input(std::move(in)), sink(std::move(out)) {}
  // Every end closes what is still open; a connection kept for later was handed
  // to the pool and is no longer ours.
  ~FtpFetch() override {
    if (data != 0) CloseSocket(data);
    if (control != 0) CloseSocket(control);
  }

  FtpFetchInput input;
  std::unique_ptr<FetchSink> sink;
  FtpRequest request;
  FtpPoolKey key;
  HostAddressList addresses;
  std::uint16_t port = 0;  // network order
  NetAddress peer;         // where the control connection went
  Socket control = 0;
  Socket data = 0;
  HostAddressList data_address;
  bool reused = false;  // the control connection was kept from an earlier request
  bool heard = false;   // a reply came on it during this request
  FtpReplyReader replies;
  Await await = Await::kGreeting;
  Login login = Login::kGiven;
  bool type_sent = false;
  std::unique_ptr<FtpListing> names;  // while a directory's names arrive
  std::optional<std::uint64_t> length;
  std::uint64_t received = 0;
  // The last bytes of the answer, held until the next ones come or the completion
  // reply is read (see DataReceived).
  std::string held;
  std::string command;
  int result = 0;
  char buffer[16384];
};

std::string Decimal(std::uint64_t n) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  return std::string(digits, ec == std::errc() ? end : digits);
}

// The server as the user named it, for messages and the login's realm.
std::string ServerName(const FtpFetch& f) {
  std::string name = f.request.host;
  if (f.request.port != kFtpPort) name += ":" + Decimal(f.request.port);
  return name;
}

void CloseData(FtpFetch& f) {
  if (f.data != 0) CloseSocket(f.data);
  f.data = 0;
}

void CloseControl(FtpFetch& f) {
  if (f.control != 0) CloseSocket(f.control);
  f.control = 0;
}

// The control connection is idle and logged in: the next request may use it.
void KeepControl(FtpFetch& f) {
  CloseData(f);
  if (f.control == 0) return;
  FtpPool_Put(f.key, FtpKept{f.control, f.peer, f.request.password.value_or("")});
  f.control = 0;
}

int Answered(FtpFetch& f, int status, std::string response, std::uint64_t body) {
  f.sink->Answer(response);
  f.sink->End(status, body);
  return STATE_DONE;
}

// A whole answer with a short page.
int Page(FtpFetch& f, int status, std::string_view reason, std::string_view fields,
         std::string_view text) {
  std::string response = Fetch_Page(status, reason, fields, reason, text);
  std::uint64_t body = response.size() - response.find("\r\n\r\n") - 4;
  return Answered(f, status, std::move(response), body);
}

int Failed(FtpFetch& f, const std::string& reason, ProxyEnd end) {
  CloseData(f);
  CloseControl(f);
  f.sink->Fail(502, reason, end);
  return STATE_DONE;
}

// The server said no to what the client needs; the browser reports a server error.
int Refused(FtpFetch& f, const FtpReply& reply) {
  CloseData(f);
  CloseControl(f);
  return Page(f, 502, "Bad Gateway", {},
              "The FTP server " + ServerName(f) + " answered: " + reply.text);
}

// The login question for the browser: `kind` is "password" when the server wants
// the password of the user the request named, "refused" when it refused the login.
int AskLogin(FtpFetch& f, std::string_view kind) {
  CloseData(f);
  CloseControl(f);
  std::string fields = "WWW-Authenticate: Basic realm=\"" + ServerName(f) + "\"\r\nFTP-Login: ";
  fields += kind;
  fields += "\r\n";
  return Page(f, 401, "Unauthorized", fields,
              "The FTP server " + ServerName(f) + " asks for a user name and password.");
}

int LookUp(FtpFetch& f);
int OnReply(FtpFetch& f, const FtpReply& reply);

// A control connection that broke. One kept from an earlier request may have been
// closed by the server meanwhile: then a new one is made.
int ControlLost(FtpFetch& f) {
  CloseData(f);
  CloseControl(f);
  if (f.reused && !f.heard) {
    f.reused = false;
    return LookUp(f);
  }
  return Failed(f, "The connection to the FTP server " + ServerName(f) + " failed.",
                ProxyEnd::kClosed);
}

int ReadReply(FtpFetch& f) {
  if (std::optional<FtpReply> reply = f.replies.Next()) {
    bool first = !f.heard;
    f.heard = true;
    if (reply->code == 421 && f.reused && first) {
      // A kept connection the server is closing: start afresh.
      f.heard = false;
      return ControlLost(f);
    }
    return OnReply(f, *reply);
  }
  if (f.replies.broken()) {
    return Failed(f, "The FTP server " + ServerName(f) + " does not answer as FTP servers do.",
                  ProxyEnd::kMalformed);
  }
  f.sink->BeginStep(FetchSink::Step::kReceive);
  ReceiveSome_Push(f.control, f.buffer, &f.result);
  return kReceived;
}

// Sends a command (none: only reads the next reply) and awaits its reply.
int Command(FtpFetch& f, std::string text, Await await) {
  f.await = await;
  if (text.empty()) return ReadReply(f);
  f.command = std::move(text);
  f.command += "\r\n";
  f.sink->BeginStep(FetchSink::Step::kSend);
  SendAll_Push(f.control, f.command, &f.result);
  return kSent;
}

int SendUser(FtpFetch& f) {
  switch (f.login) {
    case Login::kGiven:
      return Command(f, "USER " + f.request.user, Await::kUser);
    case Login::kAnonymous:
      return Command(f, "USER anonymous", Await::kUser);
    case Login::kFtp:
      break;
  }
  return Command(f, "USER ftp", Await::kUser);
}

int SendPassword(FtpFetch& f) {
  if (f.login != Login::kGiven) {
    return Command(f, "PASS " + std::string(kFtpAnonymousPassword), Await::kPassword);
  }
  if (!f.request.password) return AskLogin(f, "password");
  return Command(f, "PASS " + *f.request.password, Await::kPassword);
}

int LoginRefused(FtpFetch& f) {
  if (f.login == Login::kAnonymous) {
    f.login = Login::kFtp;
    return SendUser(f);
  }
  return AskLogin(f, "refused");
}

int Passive(FtpFetch& f) {
  return Command(f, "PASV", Await::kPassive);
}

int LoggedIn(FtpFetch& f) {
  if (f.request.transfer == FtpTransfer::kListing) {
    return Command(f, "CWD " + f.request.path, Await::kChangeDirectory);
  }
  return Passive(f);
}

int OnPassive(FtpFetch& f, const FtpReply& reply) {
  FtpPassive passive = reply.Class() == 2 ? Ftp_PassivePort(reply.text) : FtpPassive{};
  if (passive.kind == FtpPassive::Kind::kMissing) {
    return Failed(f, "This FTP server does not support passive mode.", ProxyEnd::kNoPassiveMode);
  }
  if (passive.kind == FtpPassive::Kind::kOutOfRange) {
    return Failed(f, "The passive-mode reply of the FTP server " + ServerName(f) + " is not valid.",
                  ProxyEnd::kMalformed);
  }
  // The data connection goes where the control connection went, whatever address
  // the reply names: a server does not get to send the proxy elsewhere.
  f.data_address = HostAddressList{};
  f.data_address.count = 1;
  f.data_address.addresses[0] = f.peer;
  f.sink->BeginStep(FetchSink::Step::kConnect);
  auto connect = std::make_unique<ConnectHostRequest>();
  connect->socket = &f.data;
  connect->list = &f.data_address;
  connect->port = Sock_Htons(passive.port);
  connect->result = &f.result;
  Async_PushFrame(ConnectHost, std::move(connect));
  return kDataConnected;
}

int ReceiveData(FtpFetch& f) {
  f.sink->BeginStep(FetchSink::Step::kReceive);
  ReceiveSome_Push(f.data, f.buffer, &f.result);
  return kDataReceived;
}

int StartFile(FtpFetch& f, const FtpReply& reply) {
  // In ASCII the server changes line ends on the way, so the size of the file is
  // not the size of what arrives.
  if (f.request.transfer == FtpTransfer::kBinary) f.length = Ftp_TransferLength(reply.text);
  f.held = Fetch_Head(200, "OK", {}, f.length);
  return ReceiveData(f);
}

int Completed(FtpFetch& f) {
  if (f.names) {
    std::string page = FtpListing_Page("ftp://" + f.request.host + f.request.url_path, *f.names);
    f.names.reset();
    KeepControl(f);
    std::uint64_t size = page.size();
    return Answered(f, 200, Fetch_Head(200, "OK", "Content-Type: text/html\r\n", size) + page,
                    size);
  }
  if (f.length && f.received != *f.length) {
    return Failed(f, "The FTP server " + ServerName(f) + " sent less than the length it announced.",
                  ProxyEnd::kClosed);
  }
  KeepControl(f);
  f.sink->Answer(f.held);
  f.sink->End(200, f.received);
  return STATE_DONE;
}

int OnReply(FtpFetch& f, const FtpReply& reply) {
  const int cls = reply.Class();
  switch (f.await) {
    case Await::kGreeting:
      if (cls == 1) return ReadReply(f);  // "ready in a moment": the greeting follows
      if (cls != 2) return Refused(f, reply);
      f.login = f.request.user.empty() ? Login::kAnonymous : Login::kGiven;
      return SendUser(f);
    case Await::kUser:
      if (cls == 2) return LoggedIn(f);
      if (cls == 3) return SendPassword(f);
      return LoginRefused(f);
    case Await::kPassword:
      if (cls == 2) return LoggedIn(f);
      if (cls == 3) return Command(f, "ACCT noaccount", Await::kAccount);
      return LoginRefused(f);
    case Await::kAccount:
      if (cls == 2) return LoggedIn(f);
      return LoginRefused(f);
    case Await::kPassive:
      return OnPassive(f, reply);
    case Await::kType:
      if (cls != 2) return Refused(f, reply);
      return Command(f, "RETR " + f.request.path, Await::kRetrieve);
    case Await::kRetrieve:
      if (cls == 1) return StartFile(f, reply);
      // Not a file the server will send: perhaps a directory.
      CloseData(f);
      return Command(f, "CWD " + f.request.path, Await::kChangeDirectory);
    case Await::kChangeDirectory:
      if (cls != 2) {
        KeepControl(f);
        return Page(f, 404, "Not Found", {},
                    "The FTP server " + ServerName(f) + " has no file or directory " +
                        f.request.path + ".");
      }
      f.names = std::make_unique<FtpListing>();
      return Passive(f);
    case Await::kList:
      if (cls != 1) return Refused(f, reply);
      return ReceiveData(f);
    case Await::kCompletion:
      if (cls != 2) {
        return Failed(f,
                      "The FTP server " + ServerName(f) + " ended the transfer with: " + reply.text,
                      ProxyEnd::kClosed);
      }
      return Completed(f);
  }
  return STATE_DONE;
}

int Start(FtpFetch& f) {
  if (f.input.method != "GET") {
    return Page(f, 501, "Not Implemented", {}, "FTP addresses can only be fetched.");
  }
  FtpRequestResult parsed = Ftp_ParseRequest(
      f.input.host, f.input.port, f.input.userinfo, f.input.path,
      f.input.authorization ? std::optional<std::string_view>(*f.input.authorization)
                            : std::nullopt);
  if (!parsed.request) return Page(f, 400, "Bad Request", {}, parsed.error);
  f.request = std::move(*parsed.request);
  if (f.request.Moves()) {
    std::string location = f.request.url_path.substr(0, f.request.url_path.size() - 1);
    return Answered(f, 301,
                    Fetch_Head(301, "Moved Permanently", "Location: " + location + "\r\n", 0), 0);
  }
  f.key = FtpPoolKey{f.request.host, f.request.port, f.request.user};
  if (std::optional<FtpKept> kept = FtpPool_Take(f.key, f.request.password)) {
    f.control = kept->socket;
    f.peer = kept->peer;
    f.reused = true;
    return LoggedIn(f);
  }
  return LookUp(f);
}

int LookUp(FtpFetch& f) {
  f.replies.Reset();
  f.heard = false;
  f.sink->BeginStep(FetchSink::Step::kLookup);
  f.port = Sock_Htons(f.request.port);
  HostLookup_Push(f.request.host, &f.addresses, &f.port, &f.result);
  return kLookedUp;
}

int LookedUp(FtpFetch& f) {
  if (f.result < 0) {
    return Failed(f, "The proxy could not find an address for the system '" + f.request.host + "'.",
                  ProxyEnd::kNoAddress);
  }
  f.sink->BeginStep(FetchSink::Step::kConnect);
  auto connect = std::make_unique<ConnectHostRequest>();
  connect->socket = &f.control;
  connect->list = &f.addresses;
  connect->port = f.port;
  connect->result = &f.result;
  connect->used_address = &f.peer;
  Async_PushFrame(ConnectHost, std::move(connect));
  return kConnected;
}

int Connected(FtpFetch& f) {
  if (f.result < 0) {
    return Failed(f, "The proxy could not connect to the FTP server " + ServerName(f) + ".",
                  ProxyEnd::kCannotConnect);
  }
  return Command(f, {}, Await::kGreeting);
}

int Sent(FtpFetch& f) {
  f.command.clear();
  if (f.result < 0) return ControlLost(f);
  return ReadReply(f);
}

int Received(FtpFetch& f) {
  if (f.result <= 0) return ControlLost(f);
  f.replies.Feed(std::string_view(f.buffer, static_cast<std::size_t>(f.result)));
  return ReadReply(f);
}

int DataConnected(FtpFetch& f) {
  if (f.result < 0) {
    return Failed(
        f, "The proxy could not make the data connection to the FTP server " + ServerName(f) + ".",
        ProxyEnd::kCannotConnect);
  }
  if (f.names) return Command(f, "NLST", Await::kList);
  if (!f.type_sent) {
    f.type_sent = true;
    return Command(f, f.request.transfer == FtpTransfer::kAscii ? "TYPE A" : "TYPE I",
                   Await::kType);
  }
  return Command(f, "RETR " + f.request.path, Await::kRetrieve);
}

int DataReceived(FtpFetch& f) {
  if (f.result < 0) {
    return Failed(f, "The data connection to the FTP server " + ServerName(f) + " failed.",
                  ProxyEnd::kClosed);
  }
  if (f.result == 0) {
    CloseData(f);
    if (f.names) f.names->Finish();
    // Only the completion reply says whether the transfer was whole.
    return Command(f, {}, Await::kCompletion);
  }
  std::string_view bytes(f.buffer, static_cast<std::size_t>(f.result));
  if (f.names) {
    f.names->Feed(bytes);
    return ReceiveData(f);
  }
  f.received += bytes.size();
  if (f.length && f.received > *f.length) {
    return Failed(f, "The FTP server " + ServerName(f) + " sent more than the length it announced.",
                  ProxyEnd::kMalformed);
  }
  // The answer runs one block behind the data: a browser that has every byte it
  // was promised ends the conversation, and the completion reply, which may still
  // say the transfer failed, must be read before that.
  f.sink->Answer(f.held);
  f.held.assign(bytes);
  if (f.sink->Full()) {
    // The browser reads more slowly than the server sends: wait for it.
    f.sink->Pause();
    Async_BlockThread(Async_CurrentThread());
    return kResumed;
  }
  return ReceiveData(f);
}

}  // namespace

std::unique_ptr<FrameData> FtpFetch_New(FtpFetchInput input, std::unique_ptr<FetchSink> sink) {
  return std::make_unique<FtpFetch>(std::move(input), std::move(sink));
}

int Ftp_Fetch(BrowserWindow*, int state, FrameDataPtr& data) {
  auto& f = FrameData_As<FtpFetch>(data);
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
    case kDataConnected:
      return DataConnected(f);
    case kDataReceived:
      return DataReceived(f);
    case kResumed:
      return ReceiveData(f);
    case STATE_ABORT:
      // Stopped in the middle: neither connection is in a state to be kept.
      CloseData(f);
      CloseControl(f);
      return STATE_ABORT;
    default:
      return STATE_DONE;
  }
}

}  // namespace kv
