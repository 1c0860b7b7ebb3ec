// List: an ordered list of pointers, newest first when filled with List_AddFirst.
// It never owns what its items point to. Every operation accepts a null list and
// then does nothing.
#pragma once

#include <algorithm>
#include <deque>
#include <memory>

namespace kv {

template <typename T>
class List {
 public:
  std::deque<T*> items;  // position 0 first
};

template <typename T>
std::unique_ptr<List<T>> List_New() {
  return std::make_unique<List<T>>();
}

template <typename T>
void List_AddFirst(List<T>* list, T* item) {
  if (list) list->items.push_front(item);
}

// 1 when the first occurrence of `item` was removed, else 0.
template <typename T>
int List_Remove(List<T>* list, T* item) {
  if (!list) return 0;
  auto it = std::find(list->items.begin(), list->items.end(), item);
  if (it == list->items.end()) return 0;
  list->items.erase(it);
  return 1;
}

template <typename T>
T* List_RemoveFirst(List<T>* list) {
  if (!list || list->items.empty()) return nullptr;
  T* item = list->items.front();
  list->items.pop_front();
  return item;
}

template <typename T>
T* List_RemoveLast(List<T>* list) {
  if (!list || list->items.empty()) return nullptr;
  T* item = list->items.back();
  list->items.pop_back();
  return item;
}

template <typename T>
int List_Count(const List<T>* list) {
  return list ? static_cast<int>(list->items.size()) : 0;
}

template <typename T>
int List_IndexOf(const List<T>* list, const T* item) {
  if (!list) return -1;
  auto it = std::find(list->items.begin(), list->items.end(), item);
  return it == list->items.end() ? -1 : static_cast<int>(it - list->items.begin());
}

template <typename T>
T* List_Get(const List<T>* list, int position) {
  if (!list || position < 0 || position >= static_cast<int>(list->items.size())) return nullptr;
  return list->items[static_cast<std::size_t>(position)];
}

}  // namespace kv
