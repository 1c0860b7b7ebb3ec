// Running a command; see remote_run.h.
#include "remote_run.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

#include "dde/args.h"
#include "ipc/ipc.h"
#include "ipc/registry.h"
#include "listener.h"
#include "platform/poll_event_loop.h"
#include "remote_text.h"

namespace kv::remote {

namespace {

// Lines go out whole and at once, from either thread.
class Output {
 public:
  // Holds the lock across write, newline and flush, so a listener line and a main-thread line
  // never interleave.
  void Line(const std::string& line) {
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }

 private:
  std::mutex mutex_;
};

// exit holds an ExitCode. data is filled only on success, since Fail leaves it empty.
struct Reply {
  int exit = kExitOk;
  std::string data;
};

class Session {
 public:
  // own_ embeds the process id, e.g. "kestravon-remote-4242", so remotes running at the same time
  // serve different names.
  explicit Session(const Options& o)
      : o_(o), own_("kestravon-remote-" + std::to_string(::getpid())) {}

  int Run();

 private:
  // timeout_seconds in milliseconds, e.g. 60 gives 60000.
  platform::Millis Timeout() const { return platform::Millis{o_.timeout_seconds * 1000LL}; }

  // One request on a conversation of its own.
  Reply Send(const Request& r) {
    // A failed connect is split by whether the service name is registered at all: registered but
    // silent gives exit 4, not registered gives exit 3.
    IpcConv conv = Ipc_Connect(o_.service, r.topic, {}, Timeout());
    if (conv == 0) {
      if (Ipc_ServiceRegistered(o_.service))
        return Fail(kExitTimeout, "the browser did not answer");
      return Fail(kExitNoBrowser, "no browser serves " + o_.service);
    }
    IpcResult result = Ipc_Request(conv, r.item, kIpcFormatText, Timeout());
    // The conversation is closed before the status is examined, so every return path leaves it
    // closed.
    Ipc_Disconnect(conv);
    switch (result.status) {
      case IpcStatus::kOk:
        return {kExitOk, std::move(result.data)};
      case IpcStatus::kTimedOut:
        return Fail(kExitTimeout,
                    r.topic + ": no answer within " + std::to_string(o_.timeout_seconds) + " s");
      case IpcStatus::kRefused:
        return Fail(kExitFailed, r.topic + " failed");
      default:
        return Fail(kExitFailed, r.topic + ": the browser went away");
    }
  }

  // Reports to stderr and returns the code with empty data. Callers returning int take .exit from
  // it.
  Reply Fail(int code, const std::string& why) {
    std::fprintf(stderr, "kestravon-remote: %s\n", why.c_str());
    return {code, {}};
  }

  // Prints every line of the reply. A reply Remote_ReplyLines cannot read gives exit 1 and prints
  // nothing.
  int PrintReply(const Request& r, const Reply& reply) {
    auto lines = Remote_ReplyLines(r.topic, reply.data);
    if (!lines) return Fail(kExitFailed, r.topic + ": an answer that cannot be read").exit;
    for (const std::string& line : *lines)
      out_.Line(line);
    return kExitOk;
  }

  int Simple();
  int Bench();
  int Load();
  int Listen();

  const Options& o_;
  std::string own_;
  Output out_;
};

int Session::Simple() {
  Request r = Remote_Request(o_, own_);
  Reply reply = Send(r);
  if (reply.exit != kExitOk) return reply.exit;
  int code = PrintReply(r, reply);
  if (code != kExitOk) return code;
  // A window that is not there, a transaction that is over: the verb did nothing.
  if ((o_.command == Command::kActivate || o_.command == Command::kCancel) &&
      Dde_ReadNumber(reply.data) == 0) {
    // The reply line is already printed by then, so the caller sees the 0 and still gets exit 1.
    return kExitFailed;
  }
  return kExitOk;
}

// Sends the same request bench times, each on its own conversation, and times every round trip.
// Any failed send ends the run with its code and no statistics.
int Session::Bench() {
  Request r = Remote_Request(o_, own_);
  std::vector<double> micros;
  Reply reply;
  for (int i = 0; i < o_.bench; ++i) {
    auto start = std::chrono::steady_clock::now();
    reply = Send(r);
    auto took = std::chrono::steady_clock::now() - start;
    if (reply.exit != kExitOk) return reply.exit;
    micros.push_back(std::chrono::duration<double, std::micro>(took).count());
  }
  std::sort(micros.begin(), micros.end());
  // Picks index floor(q*n), capped at n-1. With 10 samples the median is index 5 and the 99th
  // percentile index min(9, 9) = 9, the largest; with one sample both are that sample.
  auto at = [&](double q) {
    return micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))];
  };
  std::fprintf(stderr, "round trips: %d, median %.0f us, 99th percentile %.0f us\n", o_.bench,
               at(0.5), at(0.99));
  // Only the last round trip's reply is printed, once.
  return PrintReply(r, reply);
}

int Session::Load() {
  Listener listener([this](const std::string& line) { out_.Line(line); });
  // The listener starts before the request goes out, so it already serves own_ when the result
  // arrives. Without --wait it is never started.
  if (o_.wait && !listener.Start(own_)) {
    return Fail(kExitFailed, "cannot serve " + own_ + " to hear the result").exit;
  }
  Request r = Remote_Request(o_, own_);
  Reply reply = Send(r);
  if (reply.exit != kExitOk) return reply.exit;
  // The reply is one number: 0 means no such window, -1 an unknown type, and anything else is the
  // transaction id the result will carry.
  std::optional<std::int32_t> started = Dde_ReadNumber(reply.data);
  if (!started) return Fail(kExitFailed, r.topic + ": an answer that cannot be read").exit;
  if (*started == 0) return Fail(kExitFailed, "no window " + std::to_string(o_.window)).exit;
  if (*started == -1) return Fail(kExitFailed, "the browser does not know that type").exit;
  if (!o_.wait) {
    out_.Line(std::to_string(*started));
    return kExitOk;
  }
  // The listener prints the result line (and the progress before it).
  auto result = listener.WaitResult(*started, std::chrono::seconds(o_.timeout_seconds));
  // WaitResult gives nullopt when no result for this transaction came within the timeout.
  if (!result) {
    return Fail(kExitTimeout, "no result within " + std::to_string(o_.timeout_seconds) + " s").exit;
  }
  // A positive window id means the load finished in that window; zero or a negative failure code
  // gives exit 1.
  return result->window > 0 ? kExitOk : kExitFailed;
}

int Session::Listen() {
  // The signals that end listening are taken by sigtimedwait, on every thread.
  sigset_t stops;
  // Blocked before the listener starts, so any thread it creates inherits the mask. SIGINT and
  // SIGTERM then stay pending for sigwait instead of ending the process.
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  Listener listener([this](const std::string& line) { out_.Line(line); });
  if (!listener.Start(own_)) return Fail(kExitFailed, "cannot serve " + own_).exit;

  std::vector<Request> undo;
  int code = kExitOk;
  // Registers in order and stops at the first failure. undo collects only the registrations that
  // succeeded, so the cleanup below covers exactly those.
  for (Registration& reg : Remote_Registrations(o_, own_)) {
    Reply reply = Send(reg.request);
    if (reply.exit != kExitOk) {
      code = reply.exit;
      break;
    }
    // A close registered for the top-most window is undone for the window it was.
    if (reg.request.topic == "WWW_RegisterWindowClose") {
      // For -1, the reply names the window actually registered. An unreadable reply leaves the
      // undo item as it was built.
      if (auto id = Dde_ReadNumber(reply.data)) {
        reg.undo.item = Dde_Quote(own_) + "," + std::to_string(*id);
      }
    }
    undo.push_back(reg.undo);
  }
  if (code == kExitOk) {
    // Printed only after every registration succeeded, so a script can wait for this line before
    // it acts.
    out_.Line("listening\t" + own_);
    if (o_.for_seconds > 0) {
      // Returns after for_seconds or at the first SIGINT or SIGTERM, whichever comes first.
      timespec limit{o_.for_seconds, 0};
      ::sigtimedwait(&stops, nullptr, &limit);
    } else {
      int sig = 0;
      ::sigwait(&stops, &sig);
    }
  }
  // Unregistering is a courtesy: a browser that has gone needs none.
  for (const Request& r : undo) {
    // Stops at the first failed connect. Replies to the unregister requests are ignored.
    IpcConv conv = Ipc_Connect(o_.service, r.topic, {}, Timeout());
    if (conv == 0) break;
    Ipc_Request(conv, r.item, kIpcFormatText, Timeout());
    Ipc_Disconnect(conv);
  }
  // Stopped only after unregistering, so events arriving until then are still printed.
  listener.Stop();
  return code;
}

int Session::Run() {
  // --bench takes precedence over the command's own path; Remote_Parse has already refused it with
  // listen, exit and waiting loads.
  if (o_.bench > 0) return Bench();
  switch (o_.command) {
    case Command::kOpen:
    case Command::kShowFile:
      return Load();
    case Command::kListen:
      return Listen();
    default:
      return Simple();
  }
}

}  // namespace

int Remote_Run(const Options& options) {
  // A browser that goes away must show up as an error on the write, not end us.
  ::signal(SIGPIPE, SIG_IGN);
  // Installs a poll event loop as the global loop for the whole session. It is cleared only after
  // every conversation is closed.
  platform::SystemClock clock;
  platform::PollEventLoop loop(clock);
  platform::setEventLoop(&loop);
  int code = Session(options).Run();
  Ipc_DisconnectAll();
  platform::setEventLoop(nullptr);
  return code;
}

}  // namespace kv::remote
