// HashTable: lookups, order, deletion, replacement, sorting, and a randomized run
// against a plain reference model.
#include "core/hash_table.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kv {
namespace {

// Collects the keys in index order. Get takes null for the value and object outputs it does not
// need.
std::vector<std::string> Keys(const HashTable& t) {
  std::vector<std::string> keys;
  for (int i = 0; i < HashTable_Count(&t); ++i) {
    const char* k = nullptr;
    HashTable_Get(&t, i, &k, nullptr, nullptr);
    keys.emplace_back(k);
  }
  return keys;
}

// An empty key hashes to 0 and "a" to its byte, 97. "ab" is expected to give 98 + 3*97 = 389,
// taken mod 1023. A byte with its top bit set hashes like the same byte without it: "\xC1" gives
// 0x41, and 300 bytes of 0xFF equal 300 bytes of 0x7F.
TEST(HashTableTest, HashFoldsTheTopBitAndStaysInRange) {
  struct Case {
    std::string key;
    int hash;
  } cases[] = {
      {"", 0},
      {"a", 97},
      {"ab", (98 + 3 * 97) % 1023},
      {"\xC1", 0x41},
      {std::string(300, '\xFF'), HashTable_Hash(std::string(300, '\x7F'))},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HashTable_Hash(c.key), c.hash) << c.key;
  // A default view, with null data, hashes like "".
  EXPECT_EQ(HashTable_Hash(std::string_view()), 0);
}

// Add returns 0 on insertion and -1 for a duplicate or an empty key. Keys are case sensitive, so
// "key" and "KEY" are distinct from "Key". kNoValue stores no value, so Find reports null.
// AddOrFind returns the existing index and keeps the original "one" and 1.
TEST(HashTableTest, AddFindAndDuplicates) {
  HashTable t;
  EXPECT_EQ(HashTable_Add(&t, "Key", "one", 1), 0);
  EXPECT_EQ(HashTable_Add(&t, "key", kNoValue, 2), 0);  // case matters
  EXPECT_EQ(HashTable_Add(&t, "Key", "two", 3), -1);
  EXPECT_EQ(HashTable_Add(&t, std::string_view(), "x", 0), -1);
  EXPECT_EQ(HashTable_AddOrFind(&t, "Key", "three", 4), 0);

  const char* value = nullptr;
  std::uintptr_t object = 0;
  EXPECT_EQ(HashTable_Find(&t, "Key", &value, &object), 0);
  EXPECT_STREQ(value, "one");
  EXPECT_EQ(object, 1u);
  EXPECT_EQ(HashTable_Find(&t, "key", &value, &object), 1);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(HashTable_Find(&t, "KEY", nullptr, nullptr), -1);

  const char* key = nullptr;
  EXPECT_EQ(HashTable_FindByObject(&t, &key, &value, 2), 1);
  EXPECT_STREQ(key, "key");
  EXPECT_EQ(HashTable_FindByObject(&t, &key, &value, 99), -1);
}

// Both keys hash to the same value, so lookup must compare the full key and not stop at the first
// entry in the bucket.
TEST(HashTableTest, KeysCollidingInABucketAreToldApart) {
  HashTable t;
  ASSERT_EQ(HashTable_Hash("\xC1"), HashTable_Hash("A"));
  HashTable_Add(&t, "\xC1", "high", 1);
  HashTable_Add(&t, "A", "low", 2);
  std::uintptr_t object = 0;
  EXPECT_EQ(HashTable_Find(&t, "A", nullptr, &object), 1);
  EXPECT_EQ(object, 2u);
  EXPECT_EQ(HashTable_Find(&t, "\xC1", nullptr, &object), 0);
  EXPECT_EQ(object, 1u);
}

// Deleting index 0 moves "b" and "c" down to 0 and 1, and lookups follow the move. Index 2 is now
// past the end and -1 is below 0, so both return -1.
TEST(HashTableTest, DeleteMovesLaterEntriesDownAndKeepsThemFindable) {
  HashTable t;
  HashTable_Add(&t, "a", kNoValue, 0);
  HashTable_Add(&t, "b", kNoValue, 0);
  HashTable_Add(&t, "c", kNoValue, 0);
  EXPECT_EQ(HashTable_Delete(&t, 0), 0);
  EXPECT_EQ(Keys(t), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(HashTable_Find(&t, "b", nullptr, nullptr), 0);
  EXPECT_EQ(HashTable_Find(&t, "c", nullptr, nullptr), 1);
  EXPECT_EQ(HashTable_Find(&t, "a", nullptr, nullptr), -1);
  EXPECT_EQ(HashTable_Delete(&t, 2), -1);
  EXPECT_EQ(HashTable_Delete(&t, -1), -1);
}

// Replace returns -1 when the new key belongs to another entry, when the key is empty, or when the
// index is out of range. On success the entry keeps its index, and the old key "a" is no longer
// found.
TEST(HashTableTest, ReplaceKeepsTheIndexAndRefusesAKeyOfAnotherEntry) {
  HashTable t;
  HashTable_Add(&t, "a", "1", 1);
  HashTable_Add(&t, "b", "2", 2);
  EXPECT_EQ(HashTable_Replace(&t, 0, "b", "x", 0), -1);
  EXPECT_EQ(HashTable_Replace(&t, 0, "", "x", 0), -1);
  EXPECT_EQ(HashTable_Replace(&t, 5, "z", "x", 0), -1);
  EXPECT_EQ(HashTable_Replace(&t, 0, "z", "26", 26), 0);
  EXPECT_EQ(Keys(t), (std::vector<std::string>{"z", "b"}));
  EXPECT_EQ(HashTable_Find(&t, "a", nullptr, nullptr), -1);
  const char* value = nullptr;
  EXPECT_EQ(HashTable_Find(&t, "z", &value, nullptr), 0);
  EXPECT_STREQ(value, "26");
}

// Both setters and Get return -1 for an index outside 0 to count-1.
TEST(HashTableTest, SettersCheckTheirIndex) {
  HashTable t;
  HashTable_Add(&t, "a", "1", 1);
  EXPECT_EQ(HashTable_SetObject(&t, 1, 5), -1);
  EXPECT_EQ(HashTable_SetValue(&t, -1, "x"), -1);
  EXPECT_EQ(HashTable_SetValue(&t, 0, "new"), 0);
  EXPECT_EQ(HashTable_SetObject(&t, 0, 5), 0);
  const char* value = nullptr;
  std::uintptr_t object = 0;
  HashTable_Get(&t, 0, nullptr, &value, &object);
  EXPECT_STREQ(value, "new");
  EXPECT_EQ(object, 5u);
  EXPECT_EQ(HashTable_Get(&t, 1, nullptr, nullptr, nullptr), -1);
}

// 1025 entries and a 20000-byte key and value must all be stored whole. Each key is found at the
// index it was added with.
TEST(HashTableTest, GrowsPastItsInitialEntriesAndPool) {
  HashTable t;
  for (int i = 0; i < 1025; ++i)
    ASSERT_EQ(HashTable_Add(&t, "k" + std::to_string(i), "v", i), 0);
  std::string huge(20000, 'x');
  ASSERT_EQ(HashTable_Add(&t, huge, huge, 7), 0);
  for (int i = 0; i < 1025; ++i) {
    ASSERT_EQ(HashTable_Find(&t, "k" + std::to_string(i), nullptr, nullptr), i);
  }
  const char* value = nullptr;
  EXPECT_EQ(HashTable_Find(&t, huge, &value, nullptr), 1025);
  EXPECT_EQ(std::string(value), huge);
}

// Sorting orders entries by object, largest first. big is 2^40, which is 0 in its low 32 bits, so
// it comes first only if all its bits are compared. Values move with their keys, and lookups find
// the new indices.
TEST(HashTableTest, SortPutsTheLargestObjectFirstComparingFullPointers) {
  HashTable t;
  HashTable_Add(&t, "five", kNoValue, 5);
  HashTable_Add(&t, "nine", "9", 9);
  HashTable_Add(&t, "one", kNoValue, 1);
  std::uintptr_t big = std::uintptr_t{1} << 40;  // differs from 0 only above 32 bits
  HashTable_Add(&t, "big", kNoValue, big);
  HashTable_Add(&t, "zero", kNoValue, 0);
  ASSERT_EQ(HashTable_SortByObject(&t), 0);
  EXPECT_EQ(Keys(t), (std::vector<std::string>{"big", "nine", "five", "one", "zero"}));
  const char* value = nullptr;
  EXPECT_EQ(HashTable_Find(&t, "nine", &value, nullptr), 1);
  EXPECT_STREQ(value, "9");
}

// The model is a vector in index order. After every round the table must match it in count, in
// each key's index, in whether a value exists, in the value text and in the object.
TEST(HashTableTest, RandomOperationsAgreeWithAReferenceModel) {
  struct Row {
    std::string key;
    std::optional<std::string> value;
    std::uintptr_t object;
  };
  std::vector<Row> model;
  HashTable t;
  // A fixed seed makes every run repeat the same operations.
  std::mt19937 rng(20261215);
  // For example, n = 28 gives two 'c' characters followed by "28", that is "cc28".
  auto key_of = [&](int n) {
    return std::string(1 + n % 3, static_cast<char>('a' + n % 26)) + std::to_string(n % 97);
  };
  auto find_model = [&](const std::string& k) -> int {
    for (std::size_t i = 0; i < model.size(); ++i) {
      if (model[i].key == k) return static_cast<int>(i);
    }
    return -1;
  };
  for (int round = 0; round < 5000; ++round) {
    int op = static_cast<int>(rng() % 10);
    std::string k = key_of(static_cast<int>(rng() % 400));
    std::uintptr_t obj = rng() % 50;
    if (op < 5) {
      bool present = find_model(k) >= 0;
      // An odd object stores "v" plus the key and an even one stores no value, matching the
      // optional in the model.
      int r = HashTable_Add(&t, k, obj % 2 ? std::string_view("v" + k) : kNoValue, obj);
      ASSERT_EQ(r, present ? -1 : 0) << "add " << k;
      if (!present)
        model.push_back({k, obj % 2 ? std::optional<std::string>("v" + k) : std::nullopt, obj});
    } else if (op < 7 && !model.empty()) {
      int i = static_cast<int>(rng() % model.size());
      ASSERT_EQ(HashTable_Delete(&t, i), 0);
      model.erase(model.begin() + i);
    } else if (op < 9 && !model.empty()) {
      int i = static_cast<int>(rng() % model.size());
      int owner = find_model(k);
      int r = HashTable_Replace(&t, i, k, "r", obj);
      // A replace should fail only when a different row owns the key. Reusing the row's own key
      // succeeds.
      ASSERT_EQ(r, owner >= 0 && owner != i ? -1 : 0) << "replace " << i << " " << k;
      if (r == 0) model[static_cast<std::size_t>(i)] = {k, "r", obj};
    } else if (round % 50 == 0) {
      ASSERT_EQ(HashTable_SortByObject(&t), 0);
      std::stable_sort(model.begin(), model.end(),
                       [](const Row& a, const Row& b) { return a.object > b.object; });
    }
    ASSERT_EQ(HashTable_Count(&t), static_cast<int>(model.size()));
    for (std::size_t i = 0; i < model.size(); ++i) {
      const char* value = nullptr;
      std::uintptr_t object = 0;
      ASSERT_EQ(HashTable_Find(&t, model[i].key, &value, &object), static_cast<int>(i))
          << "round " << round << " key " << model[i].key;
      ASSERT_EQ(value != nullptr, model[i].value.has_value());
      if (value) {
        ASSERT_EQ(*model[i].value, value);
      }
      ASSERT_EQ(object, model[i].object);
    }
  }
}

}  // namespace
}  // namespace kv
