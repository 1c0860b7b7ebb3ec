// The access protocol table; see protocol.h.
#include "access/protocol.h"

#include <algorithm>
#include <array>
#include <deque>

#include "access/file_load.h"
#include "access/load_request.h"
#include "access/telnet.h"
#include "access/url_record.h"

namespace kv {

namespace {

// The longest scheme looked for; anything longer names no protocol.
constexpr std::size_t kSchemeMax = 15;

// records holds pointers into this same object (clients, file, rlogin, tn3270), so the table lives
// as one function-local static and is never copied.
struct Table {
  std::deque<const AccessProtocol*> records;  // searched front to back
  // Indexed by BuiltinProtocol; these rows have neither a routine nor a state function until
  // Protocol_SetClient gives one.
  std::array<AccessProtocol, 3> clients{AccessProtocol{"http"}, AccessProtocol{"ftp"},
                                        AccessProtocol{"gopher"}};
  AccessProtocol file{"file", nullptr, File_Load};
  AccessProtocol rlogin{"rlogin", Url_TelnetLoad, nullptr};
  AccessProtocol tn3270{"tn3270", Url_TelnetLoad, nullptr};
  DiskCacheLookup disk_cache;
  bool filled = false;
};

AccessProtocol& Client(Table& t, BuiltinProtocol which) {
  return t.clients[static_cast<std::size_t>(which)];
}

// Clearing first means records added with Protocol_Add are dropped when Protocol_Reset refills the
// table.
void Fill(Table& t) {
  t.records.clear();
  // Each goes to the front, so the table is searched in the reverse order.
  for (const AccessProtocol* record :
       {&t.tn3270, &t.rlogin, &Client(t, BuiltinProtocol::kGopher), &t.file,
        &Client(t, BuiltinProtocol::kFtp), &Client(t, BuiltinProtocol::kHttp)}) {
    t.records.push_front(record);
  }
  t.filled = true;
}

Table& T() {
  static Table table;
  // Filled lazily on first use, so every entry point sees the built-in rows.
  if (!table.filled) Fill(table);
  return table;
}

// Skips client rows whose subsystem has not plugged in, letting the search go on to any later
// record with the same scheme.
bool Usable(const AccessProtocol* record) {
  return record->routine != nullptr || record->state_fn != nullptr;
}

}  // namespace

const AccessProtocol* Protocol_Find(const LoadRequest& request) {
  Table& t = T();
  // A disk cache hit wins even over the proxy, and even for a request without a URL.
  if (t.disk_cache) {
    if (const AccessProtocol* cached = t.disk_cache(request)) return cached;
  }
  if (!request.url) return nullptr;
  std::string_view scheme;
  if (request.url->use_proxy) {
    scheme = "http";
  } else {
    std::string_view current = request.url->current;
    auto colon = current.find(':');
    if (colon == std::string_view::npos || colon > kSchemeMax) return nullptr;
    scheme = current.substr(0, colon);
  }
  for (const AccessProtocol* record : t.records) {
    if (record->scheme == scheme && Usable(record)) return record;
  }
  return nullptr;
}

void Protocol_Add(const AccessProtocol* record) {
  // A duplicate is allowed; Protocol_Remove takes out only its first occurrence, the one the
  // search finds.
  if (record) T().records.push_front(record);
}

void Protocol_Remove(const AccessProtocol* record) {
  auto& records = T().records;
  auto it = std::find(records.begin(), records.end(), record);
  if (it != records.end()) records.erase(it);
}

void Protocol_SetClient(BuiltinProtocol which, StateFn client) {
  // The record is changed in place, so the pointer already held in records sees the new client at
  // once.
  Client(T(), which).state_fn = client;
}

void Protocol_SetDiskCacheLookup(DiskCacheLookup lookup) {
  T().disk_cache = std::move(lookup);
}

void Protocol_Reset() {
  Table& t = T();
  for (AccessProtocol& client : t.clients)
    client.state_fn = nullptr;
  t.disk_cache = nullptr;
  Fill(t);
}

}  // namespace kv
