// HashTable; see hash_table.h.
#include "core/hash_table.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kv {

namespace {

// A string needing more than this gets a block of exactly its own size.
constexpr std::size_t kPoolBlock = 8192;
constexpr std::size_t kInitialEntries = 1024;

// A default-constructed view has null data and means no value, stored as nullptr; an empty view
// with data is an empty string.
bool IsNull(std::string_view s) {
  return s.data() == nullptr;
}

bool HasNul(std::string_view s) {
  return s.find('\0') != std::string_view::npos;
}

// Appends `s` with its NUL to the pool and returns where it now lives. Throws
// std::bad_alloc, which the public operations turn into -1.
const char* PoolAppend(HashTable& t, std::string_view s) {
  std::size_t need = s.size() + 1;
  // The rest of a full block is left unused; blocks never move once allocated, so pointers already
  // handed out stay valid.
  if (t.pool_blocks.empty() || t.pool_used + need > t.pool_block_size) {
    std::size_t size = std::max(kPoolBlock, need);
    auto block = std::make_unique<char[]>(size);  // zero-filled
    t.pool_blocks.push_back(std::move(block));
    t.pool_block_size = size;
    t.pool_used = 0;
  }
  char* at = t.pool_blocks.back().get() + t.pool_used;
  // memcpy is skipped for an empty view, whose data may be null.
  if (!s.empty()) std::memcpy(at, s.data(), s.size());
  at[s.size()] = '\0';
  t.pool_used += need;
  return at;
}

const char* PoolValue(HashTable& t, std::string_view value) {
  return IsNull(value) ? nullptr : PoolAppend(t, value);
}

bool ValidIndex(const HashTable* t, int index) {
  return t && index >= 0 && index < static_cast<int>(t->entries.size());
}

int FindIndex(const HashTable& t, std::string_view key) {
  const HashTable::Bucket& b = t.buckets[static_cast<std::size_t>(HashTable_Hash(key))];
  int i = b.first;
  // At most count steps along the chain, starting from the bucket's first entry.
  for (int step = 0; step < b.count && i >= 0; ++step) {
    const HashTable::Entry& e = t.entries[static_cast<std::size_t>(i)];
    if (key == e.key) return i;
    i = e.next;
  }
  return -1;
}

// Links entry `index` at the end of its key's chain.
void Link(HashTable& t, int index) {
  HashTable::Entry& e = t.entries[static_cast<std::size_t>(index)];
  e.next = -1;
  // New entries go at the tail, so a chain is in order of linking.
  HashTable::Bucket& b = t.buckets[static_cast<std::size_t>(HashTable_Hash(e.key))];
  if (b.count == 0) {
    b.first = index;
  } else {
    int i = b.first;
    for (int step = 1; step < b.count; ++step)
      i = t.entries[static_cast<std::size_t>(i)].next;
    t.entries[static_cast<std::size_t>(i)].next = index;
  }
  ++b.count;
}

// Takes entry `index` out of its chain; the entry itself stays where it is.
void Unlink(HashTable& t, int index) {
  HashTable::Entry& e = t.entries[static_cast<std::size_t>(index)];
  HashTable::Bucket& b = t.buckets[static_cast<std::size_t>(HashTable_Hash(e.key))];
  --b.count;
  if (b.first == index) b.first = e.next;
  // Finds the predecessor by scanning every entry, so unlinking costs the size of the table.
  for (auto& other : t.entries) {
    if (other.next == index) other.next = e.next;
  }
  if (b.count == 0) b.first = -1;
}

int AddNew(HashTable& t, std::string_view key, std::string_view value, std::uintptr_t object) {
  // Capacity doubles when full.
  if (t.entries.size() == t.entries.capacity()) t.entries.reserve(t.entries.capacity() * 2);
  const char* k = PoolAppend(t, key);
  const char* v = PoolValue(t, value);
  // Key and value are copied into the pool before the entry exists, so a failed allocation adds no
  // entry.
  t.entries.push_back(HashTable::Entry{k, v, object, -1});
  int index = static_cast<int>(t.entries.size()) - 1;
  Link(t, index);
  return index;
}

}  // namespace

HashTable::HashTable() : buckets(kHashBuckets) {
  // The bucket array is kHashBuckets long; HashTable_Hash keeps every result below that.
  entries.reserve(kInitialEntries);
}

int HashTable_Init(HashTable* table) {
  if (!table) return -1;
  // The assignment frees the old pool, so key and value pointers got from this table before no
  // longer point to live bytes.
  try {
    *table = HashTable();
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

std::unique_ptr<HashTable> HashTable_New() {
  try {
    return std::make_unique<HashTable>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int HashTable_Destroy(HashTable* table) {
  if (!table) return -1;
  // The table stays usable afterwards, with no entries and every bucket reset.
  table->pool_blocks.clear();
  table->pool_blocks.shrink_to_fit();
  table->pool_block_size = 0;
  table->pool_used = 0;
  table->entries = {};
  table->buckets.assign(kHashBuckets, HashTable::Bucket{});
  return 0;
}

int HashTable_Hash(std::string_view key) {
  if (IsNull(key)) return 0;
  int h = 0;
  for (unsigned char c : key) {
    // Bytes from 0x80 keep only their low seven bits, so 0xC1 hashes as 'A'.
    int folded = c < 0x80 ? c : (c & 0x7F);
    // For "ab": h = 97, then 98 + 3 × 97 = 389, each reduced modulo kHashBuckets; a null or empty
    // key gives 0.
    h = (folded + 3 * h) % kHashBuckets;
  }
  return h;
}

int HashTable_Find(const HashTable* table, std::string_view key, const char** value,
                   std::uintptr_t* object) {
  if (!table || IsNull(key)) return -1;
  int i = FindIndex(*table, key);
  if (i < 0) return -1;
  const HashTable::Entry& e = table->entries[static_cast<std::size_t>(i)];
  if (value) *value = e.value;
  if (object) *object = e.object;
  // The result is the entry's index, the handle that HashTable_Get, SetValue, Replace and Delete
  // take.
  return i;
}

int HashTable_FindByObject(const HashTable* table, const char** key, const char** value,
                           std::uintptr_t object) {
  if (!table) return -1;
  // A linear scan in index order; the first entry holding the object wins.
  for (std::size_t i = 0; i < table->entries.size(); ++i) {
    const HashTable::Entry& e = table->entries[i];
    if (e.object != object) continue;
    if (key) *key = e.key;
    if (value) *value = e.value;
    return static_cast<int>(i);
  }
  return -1;
}

int HashTable_Add(HashTable* table, std::string_view key, std::string_view value,
                  std::uintptr_t object) {
  // Strings are kept NUL-terminated, so an embedded NUL is refused; an empty key is allowed here
  // though Replace refuses one.
  if (!table || IsNull(key) || HasNul(key) || HasNul(value)) return -1;
  // A duplicate key fails here, while HashTable_AddOrFind returns its index.
  if (FindIndex(*table, key) >= 0) return -1;
  try {
    AddNew(*table, key, value, object);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

int HashTable_AddOrFind(HashTable* table, std::string_view key, std::string_view value,
                        std::uintptr_t object) {
  if (!table || IsNull(key) || HasNul(key) || HasNul(value)) return -1;
  int i = FindIndex(*table, key);
  // The existing entry's value and object are left as they were.
  if (i >= 0) return i;
  try {
    return AddNew(*table, key, value, object);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

int HashTable_Count(const HashTable* table) {
  return table ? static_cast<int>(table->entries.size()) : 0;
}

int HashTable_Get(const HashTable* table, int index, const char** key, const char** value,
                  std::uintptr_t* object) {
  if (!ValidIndex(table, index)) return -1;
  const HashTable::Entry& e = table->entries[static_cast<std::size_t>(index)];
  if (key) *key = e.key;
  if (value) *value = e.value;
  if (object) *object = e.object;
  return 0;
}

int HashTable_SetObject(HashTable* table, int index, std::uintptr_t object) {
  if (!ValidIndex(table, index)) return -1;
  table->entries[static_cast<std::size_t>(index)].object = object;
  return 0;
}

int HashTable_SetValue(HashTable* table, int index, std::string_view value) {
  if (!ValidIndex(table, index) || HasNul(value)) return -1;
  try {
    // The old value's bytes stay in the pool until the table is destroyed or rebuilt.
    table->entries[static_cast<std::size_t>(index)].value = PoolValue(*table, value);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

int HashTable_Replace(HashTable* table, int index, std::string_view key, std::string_view value,
                      std::uintptr_t object) {
  if (!ValidIndex(table, index) || IsNull(key) || key.empty() || HasNul(key) || HasNul(value)) {
    return -1;
  }
  int owner = FindIndex(*table, key);
  // A key held by another entry is refused; the entry may keep its own key.
  if (owner >= 0 && owner != index) return -1;
  const char* k;
  const char* v;
  // Both copies are made before anything changes, so a failed allocation leaves the entry linked
  // and untouched.
  try {
    k = PoolAppend(*table, key);
    v = PoolValue(*table, value);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // Unlink hashes the old key, so it must run before e.key changes; Link then files the entry
  // under the new key at the tail of its chain.
  Unlink(*table, index);
  HashTable::Entry& e = table->entries[static_cast<std::size_t>(index)];
  e.key = k;
  e.value = v;
  e.object = object;
  Link(*table, index);
  return 0;
}

int HashTable_Delete(HashTable* table, int index) {
  if (!ValidIndex(table, index)) return -1;
  // Erasing moves every later entry down by one, so next and first links above index are lowered
  // to match, and callers' indices above it shift too; the pool keeps the bytes.
  Unlink(*table, index);
  for (auto& e : table->entries) {
    if (e.next > index) --e.next;
  }
  for (auto& b : table->buckets) {
    if (b.first > index) --b.first;
  }
  table->entries.erase(table->entries.begin() + index);
  return 0;
}

int HashTable_SortByObject(HashTable* table) {
  if (!table) return -1;
  try {
    // Sorted by object, largest first; stable_sort keeps index order among equal objects.
    std::vector<HashTable::Entry> sorted = table->entries;
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const HashTable::Entry& a, const HashTable::Entry& b) { return a.object > b.object; });
    // Rebuilding into a fresh table renumbers the entries and compacts the pool; e.key and e.value
    // still point into the old pool, which lives until the assignment.
    HashTable fresh;
    for (const auto& e : sorted) {
      AddNew(fresh, e.key, e.value ? std::string_view(e.value) : kNoValue, e.object);
    }
    *table = std::move(fresh);
  } catch (const std::bad_alloc&) {
    // On failure the table is left unchanged.
    return -1;
  }
  return 0;
}

}  // namespace kv
