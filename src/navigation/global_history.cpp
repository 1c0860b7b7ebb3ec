// The global history table; see global_history.h.
#include "navigation/global_history.h"

#include "access/url.h"
#include "navigation/nav_text.h"
#include "navigation/nav_watch.h"
#include "navigation/url_table.h"

namespace kv {

namespace {

struct GlobalHistory {
  UrlTable<GlobalHistoryEntry> table;
  NavWatchers watchers;
};

GlobalHistory& G() {
  static GlobalHistory history;
  return history;
}

}  // namespace

// An empty URL is ignored. The password is removed before the lookup, so links that differ only in
// their password share one entry.
void GlobalHistory_Put(std::string_view url, std::string_view title, std::int64_t time) {
  if (url.empty()) return;
  std::string kept = Url_WithoutPassword(url);
  UrlTable<GlobalHistoryEntry>& table = G().table;
  // A known URL is removed and then appended, so its entry moves to the end of the table.
  // GlobalHistory_Sort later puts it back in time order.
  if (GlobalHistoryEntry* known = table.Find(kept)) table.Remove(table.IndexOf(known));
  std::string clean = Nav_CleanTitle(title, kept);
  table.Append({std::move(kept), std::move(clean), time});
}

// Watchers are told after every call, even when Put stored nothing because the URL was empty.
void GlobalHistory_Record(std::string_view url, std::optional<std::string_view> title,
                          std::int64_t time) {
  std::string_view text = title.value_or(std::string_view());
  // Only one line feed is taken off. For "Page\r\n" the '\r' remains, and Nav_CleanTitle turns it
  // into a space, giving "Page ".
  if (text.ends_with('\n')) text.remove_suffix(1);
  GlobalHistory_Put(url, text, time);
  G().watchers.Notify();
}

void GlobalHistory_Merge(std::string_view url, std::string_view title, std::int64_t time) {
  // An equal time keeps the stored entry. For example, with a stored time of 100, a file time of
  // 100 returns here and 150 replaces it. Merge notifies no watchers.
  if (const GlobalHistoryEntry* known = G().table.Find(Url_WithoutPassword(url))) {
    if (known->time >= time) return;
  }
  GlobalHistory_Put(url, title, time);
}

std::optional<std::int64_t> GlobalHistory_LastVisit(std::string_view url) {
  // The exact URL is tried first, so a URL without '@' never pays for the password stripping.
  const GlobalHistoryEntry* entry = G().table.Find(url);
  // Kept URLs have no password; a link that carries one names the same page.
  if (!entry && url.find('@') != std::string_view::npos) {
    entry = G().table.Find(Url_WithoutPassword(url));
  }
  if (!entry) return std::nullopt;
  return entry->time;
}

int GlobalHistory_Count() {
  return G().table.Count();
}

const GlobalHistoryEntry* GlobalHistory_Get(int index) {
  return G().table.Get(index);
}

void GlobalHistory_Sort() {
  // The comparison is strictly greater, so the stable sort leaves entries with equal times in
  // their table order.
  G().table.StableSort(
      [](const GlobalHistoryEntry& a, const GlobalHistoryEntry& b) { return a.time > b.time; });
}

void GlobalHistory_Remove(int index) {
  G().table.Remove(index);
}

void GlobalHistory_Clear() {
  G().table.Clear();
}

int GlobalHistory_Watch(std::function<void()> watcher) {
  return G().watchers.Add(std::move(watcher));
}

void GlobalHistory_Unwatch(int id) {
  G().watchers.Remove(id);
}

void GlobalHistory_NotifyWatchers() {
  G().watchers.Notify();
}

}  // namespace kv
