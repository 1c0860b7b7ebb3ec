// Fuzz target: any bytes as a global history file and as a hotlist file. What is
// read is written and read again; from then on the tables are a fixed point (a
// second round gives the same entries), and no round loses or forges an entry
// unless a URL held half a double-byte character (which is written escaped).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/async.h"
#include "core/dbcs.h"
#include "navigation/navigation.h"
#include "platform/files.h"

namespace {

struct Entry {
  std::string url, title;
  std::int64_t time;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> History() {
  std::vector<Entry> out;
  kv::GlobalHistory_Sort();
  for (int i = 0; i < kv::GlobalHistory_Count(); ++i) {
    const kv::GlobalHistoryEntry* e = kv::GlobalHistory_Get(i);
    out.push_back({e->url, e->title, e->time});
  }
  return out;
}

std::vector<Entry> Hotlist() {
  std::vector<Entry> out;
  for (int i = 0; i < kv::Hotlist_Count(); ++i)
    out.push_back({kv::Hotlist_Get(i)->url, kv::Hotlist_Get(i)->title, 0});
  return out;
}

// A lead byte whose next byte cannot be a second byte: the URL is written with it
// escaped, and may then meet another entry's URL.
bool HasHalfCharacter(const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    for (std::size_t i = 0; i < e.url.size(); ++i) {
      if (!kv::Dbcs_IsLead(e.url[i])) continue;
      const auto next = i + 1 < e.url.size() ? static_cast<unsigned char>(e.url[i + 1]) : 0;
      if (!((next >= 0x40 && next <= 0x7E) || (next >= 0x80 && next <= 0xFC))) return true;
      ++i;
    }
  }
  return false;
}

const std::string& Directory() {
  static const std::string dir = [] {
    // Memory-backed when there is such a place: every round syncs its files.
    char name[] = "/dev/shm/kv-fuzz-nav-XXXXXX";
    if (::mkdtemp(name)) return std::string(name);
    char fallback[] = "/tmp/kv-fuzz-nav-XXXXXX";
    return std::string(::mkdtemp(fallback) ? fallback : "/tmp");
  }();
  return dir;
}

// Reads the two files into the tables.
void Read(const std::string& history, const std::string& hotlist) {
  kv::GlobalHistory_Load(history);
  kv::GlobalHistory_FinishReading();
  kv::Hotlist_Load(hotlist);
  kv::Hotlist_FinishReading();
}

void Check(const std::vector<Entry>& before, const std::vector<Entry>& after) {
  if (!HasHalfCharacter(before) && before.size() != after.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    kv::Async_Init();
    return true;
  }();
  (void)started;
  const std::string input = Directory() + "/input.htm";
  const std::string history = Directory() + "/history.htm";
  const std::string hotlist = Directory() + "/hotlist.htm";
  kv::platform::ReplaceFileAtomically(input,
                                      std::string(reinterpret_cast<const char*>(data), size));
  Read(input, input);

  for (int round = 0; round < 2; ++round) {
    kv::GlobalHistory_Export(history);
    kv::Hotlist_Export(hotlist);
    const std::vector<Entry> history_before = History(), hotlist_before = Hotlist();
    Read(history, hotlist);
    const std::vector<Entry> history_after = History(), hotlist_after = Hotlist();
    Check(history_before, history_after);
    Check(hotlist_before, hotlist_after);
    if (round == 1 && (history_before != history_after || hotlist_before != hotlist_after)) {
      std::abort();
    }
  }
  kv::Nav_Reset();
  return 0;
}
