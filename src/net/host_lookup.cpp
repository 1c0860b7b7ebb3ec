// Host look-up and its cache; see host_lookup.h.
#include "net/host_lookup.h"

#include <charconv>

#include "core/error.h"
#include "core/hidden_window.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/status.h"
#include "core/str.h"
#include "core/wait_table.h"
#include "net/direct_sockets.h"
#include "net/host_resolver.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

// A fixed set of entries; last_used 0 marks one that has never been filled.
struct HostCache {
  std::array<HostCacheEntry, kHostCacheEntries> entries;
  // The cache's clock counts uses rather than seconds, so that the order of use is
  // kept exactly even when many look-ups happen within one second.
  std::uint64_t clock = 0;
};

HostCache& Cache() {
  static HostCache cache;
  return cache;
}

std::uint64_t Tick() {
  // Pre-increment makes the first tick 1, so a filled entry never shows the empty mark 0.
  return ++Cache().clock;
}

// Copies at most kMaxHostAddresses addresses and drops the rest; the preferred one goes back to
// the first.
void CopyAddresses(const HostEntry& entry, HostAddressList* list) {
  int n = 0;
  for (const NetAddress& a : entry.addresses) {
    if (n == kMaxHostAddresses) break;
    list->addresses[static_cast<std::size_t>(n++)] = a;
  }
  list->count = static_cast<std::int16_t>(n);
  list->preferred = 0;
}

// The port after the colon, read as strtol would (leading digits); nullopt when it
// cannot be a TCP port.
std::optional<std::uint16_t> ParsePort(std::string_view digits) {
  // Reads only the leading digits: "8080/x" gives 8080. No digits makes from_chars fail, and
  // anything above 65535 is rejected.
  std::size_t end = 0;
  while (end < digits.size() && digits[end] >= '0' && digits[end] <= '9')
    ++end;
  unsigned long value = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + end, value);
  if (ec != std::errc() || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::string HostLookup_StatusText(std::string_view name) {
  if (Prefs().use_japanese_menu) {
    static const std::string before = platform::Sjis("システム'");
    static const std::string after = platform::Sjis("'のアドレスを探索中です");
    return before + std::string(name) + after;
  }
  return "Finding the address for the system '" + std::string(name) + "'";
}

const std::array<HostCacheEntry, kHostCacheEntries>& HostCache_Entries() {
  return Cache().entries;
}

void HostCache_Clear() {
  Cache() = HostCache{};
}

void HostCache_StoreList(const HostAddressList& list) {
  // Replaces the whole list of the first filled entry that holds the list's first address, and
  // counts as a use. When no entry holds it, nothing is added.
  if (list.count < 1) return;
  for (auto& entry : Cache().entries) {
    if (entry.last_used == 0) continue;
    for (int i = 0; i < entry.list.count && i < kMaxHostAddresses; ++i) {
      if (entry.list.addresses[static_cast<std::size_t>(i)] == list.addresses[0]) {
        entry.list = list;
        entry.last_used = Tick();
        return;
      }
    }
  }
}

int HostLookup(BrowserWindow* window, int state, FrameDataPtr& data) {
  auto& r = FrameData_As<HostLookupRequest>(data);
  switch (state) {
    case STATE_INIT: {
      *r.result = -1;
      if (r.host.empty()) return STATE_DONE;
      std::string_view host = r.host;
      // An IPv6 literal is in brackets, with the port after them.
      std::optional<std::array<std::uint8_t, 16>> literal6;
      // Example "[::1]:8080": the literal parses, host becomes "[::1]" and the port becomes 8080.
      // "[::1]x" fails; "[::1]:" leaves the port as it was.
      if (host.starts_with('[')) {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) return STATE_DONE;
        literal6 = Net_ParseInet6Addr(host.substr(1, close - 1));
        if (!literal6) return STATE_DONE;  // brackets hold nothing else
        std::string_view after = host.substr(close + 1);
        host = host.substr(0, close + 1);
        if (!after.empty() && after[0] != ':') return STATE_DONE;
        if (after.size() > 1 && after[1] >= '0' && after[1] <= '9') {
          auto port = ParsePort(after.substr(1));
          if (!port) return STATE_DONE;
          *r.port = Sock_Htons(*port);
        }
      }
      // A bracketed literal has already had its port removed, so the colon search is skipped. For
      // "example.com:8080" the name is "example.com"; for "host:http" the name is "host" and the
      // port stays unchanged.
      std::size_t colon = literal6 ? std::string_view::npos : host.find(':');
      if (colon != std::string_view::npos) {
        std::string_view rest = host.substr(colon + 1);
        host = host.substr(0, colon);
        if (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') {
          auto port = ParsePort(rest);
          if (!port) return STATE_DONE;  // no such TCP port: nothing to connect to
          *r.port = Sock_Htons(*port);
        }
      }
      // Names are bounded like the resolver's own; a longer one is cut and will
      // simply not be found.
      r.name = Str_DuplicateN(host, static_cast<int>(kMaxHostName));
      // A host such as ":80" leaves no name and fails.
      if (r.name.empty()) return STATE_DONE;

      if (literal6) {
        *r.list = HostAddressList{};
        r.list->count = 1;
        r.list->addresses[0] = NetAddress::V6(*literal6);
        *r.result = 0;
        return STATE_DONE;
      }
      // Numeric addresses are answered before the cache is searched, so they never take a cache
      // entry.
      std::uint32_t numeric = Sock_InetAddr(r.name);
      if (numeric != NET_INADDR_NONE) {
        *r.list = HostAddressList{};
        r.list->count = 1;
        r.list->addresses[0] = numeric;
        *r.result = 0;
        return STATE_DONE;
      }
      for (auto& entry : Cache().entries) {
        // Names match without regard to case; a hit counts as a use.
        if (entry.last_used != 0 && Str_EqualNoCase(entry.name, r.name)) {
          entry.last_used = Tick();
          *r.list = entry.list;
          *r.result = 0;
          return STATE_DONE;
        }
      }
      // Status text appears only for a real look-up; status_pushed tells the abort path whether to
      // remove it.
      Status_Push(window, -1, HostLookup_StatusText(r.name));
      r.status_pushed = true;
      auto resolve = std::make_unique<ResolveNameRequest>();
      resolve->name = r.name;
      resolve->list = r.list;
      resolve->result = r.result;
      // The sub-frame writes through the same list and result pointers, and this frame resumes in
      // state 1 once it has finished.
      Async_PushFrame(ResolveName, std::move(resolve));
      return 1;
    }
    case 1: {
      Status_Pop(window);
      r.status_pushed = false;
      // A failed look-up is reported to the user and is not cached.
      if (*r.result < 0) {
        Error_Report(window, kMsgNoAddress, r.name);
        return STATE_DONE;
      }
      // Names longer than a cache entry can hold are resolved but not kept.
      if (r.name.size() > kHostCacheNameMax) return STATE_DONE;
      // The least recently used entry; never-used ones count as oldest, and among
      // equals the first wins.
      auto& entries = Cache().entries;
      // Example: with uses 5, 0, 3 the second entry (0, never used) is replaced; with 5, 2, 2 the
      // second wins because a later equal value does not replace it.
      std::size_t oldest = 0;
      for (std::size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].last_used < entries[oldest].last_used) oldest = i;
      }
      entries[oldest].list = *r.list;
      entries[oldest].name = r.name;
      entries[oldest].last_used = Tick();
      return STATE_DONE;
    }
    case STATE_ABORT:
      if (r.status_pushed) Status_Pop(window);
      r.status_pushed = false;
      *r.result = -1;
      return STATE_ABORT;
    default:
      return STATE_DONE;
  }
}

int ResolveName(BrowserWindow*, int state, FrameDataPtr& data) {
  auto& r = FrameData_As<ResolveNameRequest>(data);
  switch (state) {
    case STATE_INIT: {
      *r.result = -1;
      // Without asynchronous look-up the answer is fetched in place and the frame ends at once.
      if (!Prefs().use_async_dns) {
        auto entry = Sock_GetHostByName(r.name);
        if (entry && !entry->addresses.empty()) {
          CopyAddresses(*entry, r.list);
          *r.result = 0;
        }
        return STATE_DONE;
      }
      r.answer = std::make_unique<HostEntry>();
      r.handle =
          Sock_AsyncGetHostByName(HiddenWindow_Target(), WM_ASYNC_DONE, r.name, r.answer.get());
      // Handle 0 means the look-up could not start.
      if (r.handle == 0) {
        r.answer.reset();
        return STATE_DONE;
      }
      // If the wait cannot be registered, the look-up is cancelled so its answer is not written
      // into a buffer about to be freed.
      if (Wait_OnAsyncHandle(r.handle) != 0) {
        Sock_CancelAsyncRequest(r.handle);
        r.answer.reset();
        return STATE_DONE;
      }
      return 1;
    }
    case 1: {
      std::uint32_t word = 0;
      WaitTake took = Wait_TakeHandleResult(r.handle, &word);
      // Woken with no result yet: wait again and stay in state 1.
      if (took == WaitTake::kNotYet) {
        Wait_OnAsyncHandle(r.handle);
        return 1;
      }
      // Success needs a taken result, no error in the select word, and at least one address.
      if (took == WaitTake::kTaken && Net_SelectError(word) == 0 && r.answer &&
          !r.answer->addresses.empty()) {
        CopyAddresses(*r.answer, r.list);
        *r.result = 0;
      }
      r.answer.reset();
      return STATE_DONE;
    }
    case STATE_ABORT:
      // The wait is dropped and the look-up cancelled before the answer buffer is freed, so no
      // late answer lands in it.
      Wait_CancelHandle(r.handle);
      if (r.handle != 0) Sock_CancelAsyncRequest(r.handle);
      *r.result = -1;
      r.answer.reset();
      return STATE_ABORT;
    default:
      return STATE_DONE;
  }
}

bool HostLookup_Push(std::string host, HostAddressList* list, std::uint16_t* port, int* result) {
  auto request = std::make_unique<HostLookupRequest>();
  request->host = std::move(host);
  request->list = list;
  request->port = port;
  request->result = result;
  // False when Async_PushFrame returns null, meaning there is no running thread to push on.
  return Async_PushFrame(HostLookup, std::move(request)) != nullptr;
}

}  // namespace kv
