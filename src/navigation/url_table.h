// UrlTable: the entries of the global history and of the hotlist, one per URL, in
// their order (oldest first unless sorted). A look-up by URL costs the same however
// many entries there are (a hash map that grows with the table), so the visited
// test of every link stays cheap with a long history; a walk by index is a walk
// of a vector.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kv {

// `Entry` has a `std::string url` member: the key.
template <typename Entry>
class UrlTable {
 public:
  int Count() const { return static_cast<int>(entries_.size()); }
  bool Empty() const { return entries_.empty(); }

  const Entry* Get(int index) const { return Valid(index) ? entries_[Slot(index)].get() : nullptr; }
  Entry* Get(int index) { return Valid(index) ? entries_[Slot(index)].get() : nullptr; }

  Entry* Find(std::string_view url) const {
    auto it = by_url_.find(url);
    return it == by_url_.end() ? nullptr : it->second;
  }
  // The index of an entry of this table, or -1.
  int IndexOf(const Entry* entry) const {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const std::unique_ptr<Entry>& e) { return e.get() == entry; });
    return it == entries_.end() ? -1 : static_cast<int>(it - entries_.begin());
  }

  // Adds at the end; the caller has made sure the URL is not in the table.
  Entry& Append(Entry entry) {
    entries_.push_back(std::make_unique<Entry>(std::move(entry)));
    Entry& added = *entries_.back();
    by_url_.emplace(std::string_view(added.url), &added);
    return added;
  }
  void Remove(int index) {
    if (!Valid(index)) return;
    by_url_.erase(std::string_view(entries_[Slot(index)]->url));
    entries_.erase(entries_.begin() + index);
  }
  // Gives the entry at `index` a new URL; the caller has made sure no other entry
  // holds it.
  void ChangeUrl(int index, std::string url) {
    if (!Valid(index)) return;
    Entry& entry = *entries_[Slot(index)];
    by_url_.erase(std::string_view(entry.url));
    entry.url = std::move(url);
    by_url_.emplace(std::string_view(entry.url), &entry);
  }
  // Moves the entry at `from` so that it stands at `to`, the others keeping their order.
  void Move(int from, int to) {
    if (!Valid(from) || !Valid(to) || from == to) return;
    auto first = entries_.begin();
    if (from < to) {
      std::rotate(first + from, first + from + 1, first + to + 1);
    } else {
      std::rotate(first + to, first + from, first + from + 1);
    }
  }
  template <typename Before>
  void StableSort(Before before) {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [&](const std::unique_ptr<Entry>& a, const std::unique_ptr<Entry>& b) {
                       return before(*a, *b);
                     });
  }
  void Clear() {
    by_url_.clear();
    entries_.clear();
  }

 private:
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  static std::size_t Slot(int index) { return static_cast<std::size_t>(index); }

  // Entries are allocated one by one, so the keys of the map (views of their URLs)
  // stay valid while the vector grows or is sorted.
  std::vector<std::unique_ptr<Entry>> entries_;
  std::unordered_map<std::string_view, Entry*> by_url_;
};

}  // namespace kv
