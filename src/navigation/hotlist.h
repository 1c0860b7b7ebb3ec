// The hotlist: the user's saved places, one entry per URL with a title, oldest
// first. Every change is saved at once (nav_files.h) and the open Hotlist window
// refreshes. URLs are kept without the password of "user:password@"; a title that
// is empty or blank becomes the URL.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

struct HotlistEntry {
  std::string url;
  std::string title;
};

enum class HotlistResult {
  kDone,
  kDuplicate,  // another entry holds the URL; nothing changed
  kNoUrl,      // the URL is empty; nothing changed
  kNoEntry,    // no entry at that index
};

// Add Current To Hotlist: kDone when added (and saved), kDuplicate when the URL is
// there already (the caller reports "There is already a hotlist item with this URL.").
HotlistResult Hotlist_Add(std::optional<std::string_view> title, std::string_view url);
// Deletes the entry at a table index and saves.
HotlistResult Hotlist_Delete(int index);
// Replaces the entry at a table index in place and saves; refused when another
// entry holds the new URL.
HotlistResult Hotlist_Edit(int index, std::string_view title, std::string_view url);
// Moves the entry at `from` to `to` (table indices) and saves.
HotlistResult Hotlist_Move(int from, int to);

int Hotlist_Count();
const HotlistEntry* Hotlist_Get(int index);
// The table index of the URL, or -1.
int Hotlist_Find(std::string_view url);

// An entry read from the file: a URL met a second time, or an empty title, is
// dropped. Nothing is saved.
void Hotlist_Put(std::string_view url, std::string_view title);
// Empties the table (shut-down, tests).
void Hotlist_Clear();

// The Hotlist window's refresh; Watch returns an id for Unwatch.
int Hotlist_Watch(std::function<void()> watcher);
void Hotlist_Unwatch(int id);
void Hotlist_NotifyWatchers();

}  // namespace kv
