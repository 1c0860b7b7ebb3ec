// Host look-up with a cache of the ten most recently used hosts.
//
// HostLookup turns the host part of a URL ("name", "name:port", "[IPv6]" or
// "[IPv6]:port") into a list of up to eight IPv4 or IPv6 addresses: a numeric
// address directly, a cached name from the
// cache, anything else through ResolveName, which asks the socket table (on a
// worker thread unless Use_Async_DNS is off) while the window's status line says
// what it is looking for. Both are state functions pushed as sub-frames; each
// writes its outcome through the result pointer it was given and ends with
// STATE_DONE.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/async.h"
#include "net/socket_table.h"

namespace kv {

inline constexpr int kMaxHostAddresses = 8;
inline constexpr int kHostCacheEntries = 10;
// Longer names are looked up every time: they do not fit the cache's name field.
inline constexpr std::size_t kHostCacheNameMax = 131;

struct HostAddressList {
  std::int16_t count = 0;      // valid addresses, 1 to 8
  std::int16_t preferred = 0;  // where the next connection starts: the one that worked last
  std::array<NetAddress, kMaxHostAddresses> addresses{};
};

struct HostCacheEntry {
  std::string name;
  HostAddressList list;
  std::uint64_t last_used = 0;  // 0: never used
};

struct HostLookupRequest : FrameData {
  HostAddressList* list = nullptr;  // filled on success
  std::uint16_t* port = nullptr;    // network order; written only when the host names a port
  std::string host;                 // "name", "name:port", "[IPv6]" or "[IPv6]:port"
  int* result = nullptr;            // 0 success, -1 failure
  std::string name;                 // working copy of the name part
  bool status_pushed = false;
};

struct ResolveNameRequest : FrameData {
  std::string name;
  HostAddressList* list = nullptr;
  int* result = nullptr;
  std::unique_ptr<HostEntry> answer;  // where the asynchronous answer is written
  int handle = 0;
};

int HostLookup(BrowserWindow* window, int state, FrameDataPtr& data);
// Pushes a look-up of `host` ("name" or "name:port") on the running thread; false
// when there is none. `list`, `port` and `result` must stay valid until the caller
// resumes.
bool HostLookup_Push(std::string host, HostAddressList* list, std::uint16_t* port, int* result);
int ResolveName(BrowserWindow* window, int state, FrameDataPtr& data);

// The cache is used least recently first: every hit, fresh look-up and change of
// the preferred address refreshes an entry.
const std::array<HostCacheEntry, kHostCacheEntries>& HostCache_Entries();
void HostCache_Clear();
// After a connection succeeded on another address than the preferred one: the
// first entry whose list holds the list's first address takes the list.
void HostCache_StoreList(const HostAddressList& list);

// The status text shown while a name is looked up, in the menu language.
std::string HostLookup_StatusText(std::string_view name);

}  // namespace kv
