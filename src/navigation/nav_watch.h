// Watchers of a navigation table: the open Hotlist and History windows refill
// their lists when the table they show changes.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace kv {

class NavWatchers {
 public:
  // An id for Remove (never 0).
  int Add(std::function<void()> watcher) {
    watchers_.emplace_back(++last_id_, std::move(watcher));
    return last_id_;
  }
  void Remove(int id) {
    std::erase_if(watchers_, [id](const auto& w) { return w.first == id; });
  }
  // A watcher may remove itself or others while being told.
  void Notify() const {
    const auto copy = watchers_;
    for (const auto& w : copy)
      w.second();
  }

 private:
  std::vector<std::pair<int, std::function<void()>>> watchers_;
  int last_id_ = 0;
};

}  // namespace kv
