// The hotlist table; see hotlist.h.
#include "navigation/hotlist.h"

#include "access/url.h"
#include "navigation/nav_files.h"
#include "navigation/nav_text.h"
#include "navigation/nav_watch.h"
#include "navigation/url_table.h"

namespace kv {

namespace {

struct Hotlist {
  UrlTable<HotlistEntry> table;
  NavWatchers watchers;
};

Hotlist& H() {
  static Hotlist hotlist;
  return hotlist;
}

// Every change is saved; a failed save has told the user already, and the change
// stays in the table for the next save.
HotlistResult Changed() {
  Hotlist_Save();
  H().watchers.Notify();
  return HotlistResult::kDone;
}

}  // namespace

HotlistResult Hotlist_Add(std::optional<std::string_view> title, std::string_view url) {
  if (url.empty()) return HotlistResult::kNoUrl;
  // A file still being read is read to its end first: its entries come first, and
  // a URL it holds is a duplicate.
  Hotlist_FinishReading();
  std::string kept = Url_WithoutPassword(url);
  if (H().table.Find(kept)) return HotlistResult::kDuplicate;
  std::string clean = Nav_CleanTitle(title.value_or(std::string_view()), kept);
  H().table.Append({std::move(kept), std::move(clean)});
  return Changed();
}

HotlistResult Hotlist_Delete(int index) {
  if (!H().table.Get(index)) return HotlistResult::kNoEntry;
  H().table.Remove(index);
  return Changed();
}

HotlistResult Hotlist_Edit(int index, std::string_view title, std::string_view url) {
  HotlistEntry* entry = H().table.Get(index);
  if (!entry) return HotlistResult::kNoEntry;
  if (url.empty()) return HotlistResult::kNoUrl;
  std::string kept = Url_WithoutPassword(url);
  const HotlistEntry* holder = H().table.Find(kept);
  if (holder && holder != entry) return HotlistResult::kDuplicate;
  entry->title = Nav_CleanTitle(title, kept);
  if (!holder) H().table.ChangeUrl(index, std::move(kept));
  return Changed();
}

HotlistResult Hotlist_Move(int from, int to) {
  if (!H().table.Get(from) || !H().table.Get(to)) return HotlistResult::kNoEntry;
  H().table.Move(from, to);
  return Changed();
}

int Hotlist_Count() {
  return H().table.Count();
}

const HotlistEntry* Hotlist_Get(int index) {
  return H().table.Get(index);
}

int Hotlist_Find(std::string_view url) {
  const HotlistEntry* entry = H().table.Find(Url_WithoutPassword(url));
  return entry ? H().table.IndexOf(entry) : -1;
}

void Hotlist_Put(std::string_view url, std::string_view title) {
  if (url.empty() || Nav_IsBlank(title)) return;
  std::string kept = Url_WithoutPassword(url);
  if (H().table.Find(kept)) return;
  std::string clean = Nav_CleanTitle(title, kept);
  H().table.Append({std::move(kept), std::move(clean)});
}

void Hotlist_Clear() {
  H().table.Clear();
}

int Hotlist_Watch(std::function<void()> watcher) {
  return H().watchers.Add(std::move(watcher));
}

void Hotlist_Unwatch(int id) {
  H().watchers.Remove(id);
}

void Hotlist_NotifyWatchers() {
  H().watchers.Notify();
}

}  // namespace kv
