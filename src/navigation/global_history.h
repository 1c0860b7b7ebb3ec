// The global history: every URL visited in any window, with its title and the
// time of its last visit, one entry per URL. It decides which links are drawn as
// visited, feeds the History window, and is kept between runs in an HTML file
// (nav_files.h). A new visit of a known URL replaces its entry, which moves to the
// end; the History window and the file list the entries newest first.
//
// URLs are kept without the password of "user:password@"; titles without their
// leading white space and at most kNavTitleMax bytes long.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

struct GlobalHistoryEntry {
  std::string url;
  std::string title;
  std::int64_t time = 0;  // of the last visit, seconds since the epoch (UTC)
};

// The table operation under Record, also used by the file reader: the title's
// leading white space is skipped, an empty title becomes the URL, and a known URL's
// entry is replaced by a new one at the end.
void GlobalHistory_Put(std::string_view url, std::string_view title, std::int64_t time);
// A visit: a title that ends with a line feed loses it, then Put, then the open
// History window refreshes.
void GlobalHistory_Record(std::string_view url, std::optional<std::string_view> title,
                          std::int64_t time);
// An entry read from the file: it replaces a known URL's entry only when its visit
// is newer, so a visit made while the file was being read is never undone.
void GlobalHistory_Merge(std::string_view url, std::string_view title, std::int64_t time);

// When `url` was last visited; nullopt when it never was (the visited test).
std::optional<std::int64_t> GlobalHistory_LastVisit(std::string_view url);

int GlobalHistory_Count();
// The entry at a table index, or null.
const GlobalHistoryEntry* GlobalHistory_Get(int index);
// Newest visit first; entries of the same time keep their order.
void GlobalHistory_Sort();
void GlobalHistory_Remove(int index);
// Empties the table (shut-down, tests).
void GlobalHistory_Clear();

// The History window's refresh; Watch returns an id for Unwatch.
int GlobalHistory_Watch(std::function<void()> watcher);
void GlobalHistory_Unwatch(int id);
void GlobalHistory_NotifyWatchers();

}  // namespace kv
