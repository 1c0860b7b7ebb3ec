// Fuzz target: a HashTable driven by arbitrary operations, checked against its own
// lookups, and the form encoding of arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/hash_table.h"
#include "core/text_chunk.h"

// The input is read as records of an op byte, a length byte (taken mod 8 and clipped to the bytes
// left) and that many key bytes. The op mod 4 picks add, delete, replace or sort. Once the input
// is used up, every key must be found again at its own index. Finally the whole input is
// form-encoded.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::HashTable table;
  std::size_t i = 0;
  while (i + 2 <= size) {
    std::uint8_t op = data[i];
    // For example, a length byte of 13 gives 5, but with only 3 bytes left the key is 3 bytes.
    std::size_t len = std::min<std::size_t>(data[i + 1] % 8, size - i - 2);
    std::string key(reinterpret_cast<const char*>(data + i + 2), len);
    i += 2 + len;
    int count = kv::HashTable_Count(&table);
    switch (op % 4) {
      case 0:
        kv::HashTable_Add(&table, key, key, op);
        break;
      case 1:
        // Deleting and replacing only happen when the table is not empty, since op % count needs a
        // nonzero count.
        if (count > 0) kv::HashTable_Delete(&table, op % count);
        break;
      case 2:
        if (count > 0) kv::HashTable_Replace(&table, op % count, key, kv::kNoValue, op);
        break;
      default:
        kv::HashTable_SortByObject(&table);
        break;
    }
  }
  for (int n = 0; n < kv::HashTable_Count(&table); ++n) {
    const char* key = nullptr;
    kv::HashTable_Get(&table, n, &key, nullptr, nullptr);
    // Abort makes the fuzzer record this input as a failure.
    if (kv::HashTable_Find(&table, key, nullptr, nullptr) != n) std::abort();
  }
  kv::TextChunk chunk;
  kv::TextChunk_PutFormEncoded(&chunk, std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
