// Host-name look-ups; see host_resolver.h.
#include "net/host_resolver.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "net/wsa_errors.h"

namespace kv {

namespace {

// One worker's outcome, matched back to its look-up by handle; `entry` is empty on failure and
// `error` then holds the socket-library code.
struct Result {
  int handle = 0;
  std::optional<HostEntry> entry;
  int error = 0;
};

// Where workers leave their results. It lives as long as any worker holds it; the
// loop side detaches by clearing `loop`, after which results are thrown away.
struct Mailbox {
  std::mutex m;
  int running = 0;  // workers started and not yet finished
  platform::EventLoop* loop = nullptr;
  platform::TargetId target = 0;
  std::deque<Result> results;
};

// What Deliver needs to finish a look-up on the loop's thread: the window and message to post, and
// where to copy the addresses.
struct Pending {
  SocketWindow window = 0;
  unsigned message = 0;
  HostEntry* answer = nullptr;
};

// Workers never touch this state: they capture only the mailbox and their handle, so `pending` and
// `next_handle` change only through the functions in this file.
struct ResolverState {
  std::shared_ptr<Mailbox> mailbox;
  std::map<int, Pending> pending;
  // Resolver_Start puts this back to 1 once it is no longer positive, so a handle is never 0,
  // which means failure.
  int next_handle = 1;
};

ResolverState& R() {
  static ResolverState state;
  return state;
}

// Runs as the mailbox's target on the loop. The results are swapped out under the lock and handled
// after it is released, so a finishing worker never waits while answers are copied and messages
// posted.
void Deliver() {
  ResolverState& r = R();
  if (!r.mailbox) return;
  std::deque<Result> results;
  {
    std::lock_guard lock(r.mailbox->m);
    results.swap(r.mailbox->results);
  }
  for (Result& result : results) {
    auto it = r.pending.find(result.handle);
    if (it == r.pending.end()) continue;  // cancelled meanwhile
    Pending p = it->second;
    r.pending.erase(it);
    // The reply carries the address count and the error. For example, a hit with 3 addresses gives
    // count 3 and error 0, while a failure, or a look-up with no answer pointer, gives count 0.
    int count = 0;
    if (result.entry && p.answer) {
      count = static_cast<int>(result.entry->addresses.size());
      *p.answer = std::move(*result.entry);
    }
    platform::eventLoop().post(
        p.window,
        platform::Message{p.message, static_cast<std::uintptr_t>(result.handle),
                          static_cast<std::intptr_t>(Net_MakeSelectReply(count, result.error))});
  }
}

std::shared_ptr<Mailbox> AttachedMailbox() {
  ResolverState& r = R();
  platform::EventLoop* loop = &platform::eventLoop();
  if (r.mailbox) {
    std::lock_guard lock(r.mailbox->m);
    if (r.mailbox->loop == loop) return r.mailbox;
  }
  // First use, or the program's loop was replaced (tests): start afresh.
  Resolver_CancelAll();
  auto mailbox = std::make_shared<Mailbox>();
  mailbox->loop = loop;
  mailbox->target = loop->addTarget([](const platform::Message&) { Deliver(); });
  r.mailbox = mailbox;
  return mailbox;
}

}  // namespace

std::optional<HostEntry> Resolver_LookupNow(std::string_view name, int* error) {
  *error = 0;
  // A NUL inside the name would cut c_str() short and look up a different name, so such names fail
  // like unknown hosts.
  if (name.empty() || name.size() > kMaxHostName || name.find('\0') != std::string_view::npos) {
    *error = WSAHOST_NOT_FOUND;
    return std::nullopt;
  }
  std::string host(name);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // With AI_CANONNAME the entry's name is the canonical name when the system gives one, otherwise
  // the name as asked.
  hints.ai_flags = AI_CANONNAME;
  addrinfo* list = nullptr;
  int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
  if (rc != 0) {
    *error = Net_LookupErrorToWsa(rc);
    return std::nullopt;
  }
  HostEntry entry;
  entry.name = list->ai_canonname ? list->ai_canonname : host;
  // Both families, in the order getaddrinfo gives (the system's preference), so
  // that a host with only AAAA records is reached too.
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    NetAddress a;
    if (ai->ai_family == AF_INET && ai->ai_addrlen >= sizeof(sockaddr_in)) {
      a = NetAddress(reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr);
    } else if (ai->ai_family == AF_INET6 && ai->ai_addrlen >= sizeof(sockaddr_in6)) {
      std::array<std::uint8_t, 16> bytes;
      std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6*>(ai->ai_addr)->sin6_addr,
                  bytes.size());
      a = NetAddress::V6(bytes);
    } else {
      continue;
    }
    // The same address can come back more than once; only its first place counts, which keeps the
    // system's order.
    if (std::find(entry.addresses.begin(), entry.addresses.end(), a) == entry.addresses.end()) {
      entry.addresses.push_back(a);
    }
  }
  ::freeaddrinfo(list);
  // Reached when every result had another family or a short address, so the name resolved but gave
  // nothing usable.
  if (entry.addresses.empty()) {
    *error = WSANO_DATA;
    return std::nullopt;
  }
  return entry;
}

int Resolver_Start(SocketWindow window, unsigned message, std::string_view name, HostEntry* answer,
                   int* error) {
  ResolverState& r = R();
  if (static_cast<int>(r.pending.size()) >= kMaxPendingLookups) {
    *error = WSAENOBUFS;
    return 0;
  }
  if (name.empty() || name.size() > kMaxHostName) {
    *error = WSAEINVAL;
    return 0;
  }
  std::shared_ptr<Mailbox> mailbox = AttachedMailbox();
  int handle = r.next_handle++;
  if (r.next_handle <= 0) r.next_handle = 1;
  // The look-up is recorded before the thread starts, so even a worker that finishes at once finds
  // its handle pending.
  r.pending[handle] = Pending{window, message, answer};
  {
    std::lock_guard lock(mailbox->m);
    ++mailbox->running;
  }
  // The name is copied into the lambda because the caller's string_view need not outlive this
  // call.
  std::thread worker([mailbox, handle, host = std::string(name)] {
    Result result;
    result.handle = handle;
    result.entry = Resolver_LookupNow(host, &result.error);
    std::lock_guard lock(mailbox->m);
    --mailbox->running;
    // A detached mailbox means Resolver_CancelAll ran; the result is dropped, and `running` has
    // already been lowered.
    if (!mailbox->loop) return;  // the program stopped listening
    mailbox->results.push_back(std::move(result));
    // The empty message only wakes Deliver, which takes every queued result, so one wake may serve
    // several workers.
    mailbox->loop->post(mailbox->target, platform::Message{});
  });
  worker.detach();
  return handle;
}

bool Resolver_Cancel(int handle) {
  return R().pending.erase(handle) > 0;
}

void Resolver_CancelAll() {
  ResolverState& r = R();
  r.pending.clear();
  // Held here so that the mailbox (and its mutex) outlives the lock below.
  std::shared_ptr<Mailbox> mailbox = std::move(r.mailbox);
  if (!mailbox) return;
  std::lock_guard lock(mailbox->m);
  // The target is removed only from the loop it was added to, and only while that loop is still
  // the current one.
  if (mailbox->loop && platform::hasEventLoop() && &platform::eventLoop() == mailbox->loop) {
    mailbox->loop->removeTarget(mailbox->target);
  }
  // Clearing `loop` tells workers that are still running to throw their results away.
  mailbox->loop = nullptr;
  mailbox->results.clear();
}

int Resolver_PendingCount() {
  return static_cast<int>(R().pending.size());
}

int Resolver_WorkersRunning() {
  std::shared_ptr<Mailbox> mailbox = R().mailbox;
  if (!mailbox) return 0;
  std::lock_guard lock(mailbox->m);
  return mailbox->running;
}

}  // namespace kv
