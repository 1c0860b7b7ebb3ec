// HashTable: a string-keyed table that also keeps its entries in insertion order.
//
// Each entry has a key, an optional string value and a pointer-sized object chosen
// by the owner (a record pointer, a window, a time). Keys are exact byte strings and
// unique. Entries live in a flat array, so owners walk a table by index; lookups go
// through 1023 hash buckets. Keys and values are copied into a pool whose strings
// never move, so the pointers handed out stay valid until the entry's table is
// sorted or destroyed (a deleted or replaced entry's old strings stay as dead bytes
// until then). The table owns its strings, never the objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr int kHashBuckets = 1023;

class HashTable {
 public:
  struct Entry {
    const char* key = nullptr;    // NUL-terminated, in the pool
    const char* value = nullptr;  // NUL-terminated, in the pool; null: no value
    std::uintptr_t object = 0;
    int next = -1;  // next entry of the same bucket
  };
  struct Bucket {
    int first = -1;
    int count = 0;
  };

  HashTable();

  // The pool: blocks of bytes that are appended to and never moved.
  std::vector<std::unique_ptr<char[]>> pool_blocks;
  std::size_t pool_block_size = 0;
  std::size_t pool_used = 0;  // bytes used in the last block
  std::vector<Entry> entries;
  std::vector<Bucket> buckets;
};

// A key or value given as a string_view whose data() is null counts as absent
// ("null"). Keys and values containing a NUL byte are refused, since the pool keeps
// NUL-terminated strings.
int HashTable_Init(HashTable* table);
std::unique_ptr<HashTable> HashTable_New();
int HashTable_Destroy(HashTable* table);
int HashTable_Hash(std::string_view key);
int HashTable_Find(const HashTable* table, std::string_view key, const char** value,
                   std::uintptr_t* object);
int HashTable_FindByObject(const HashTable* table, const char** key, const char** value,
                           std::uintptr_t object);
int HashTable_Add(HashTable* table, std::string_view key, std::string_view value,
                  std::uintptr_t object);
int HashTable_AddOrFind(HashTable* table, std::string_view key, std::string_view value,
                        std::uintptr_t object);
int HashTable_Count(const HashTable* table);
int HashTable_Get(const HashTable* table, int index, const char** key, const char** value,
                  std::uintptr_t* object);
// The setters check the index and return -1 outside 0..count-1.
int HashTable_SetObject(HashTable* table, int index, std::uintptr_t object);
int HashTable_SetValue(HashTable* table, int index, std::string_view value);
int HashTable_Replace(HashTable* table, int index, std::string_view key, std::string_view value,
                      std::uintptr_t object);
int HashTable_Delete(HashTable* table, int index);
// Largest object first (objects compare as full unsigned values); entries with
// equal objects keep their relative order. Rebuilds the pool without dead strings.
int HashTable_SortByObject(HashTable* table);

// Spells "no string value" for the value parameters.
inline constexpr std::string_view kNoValue{};

}  // namespace kv
