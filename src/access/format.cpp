// The program-wide table of format names; see format.h.
#include "access/format.h"

#include <memory>
#include <string>

#include "core/hash_table.h"
#include "core/str.h"

namespace kv {

namespace {

// The table lives in a function-local static, so it is null until the first Format_Atom creates
// it; the other lookups must allow for a null table.
std::unique_ptr<HashTable>& Table() {
  static std::unique_ptr<HashTable> table;
  return table;
}

}  // namespace

FormatAtom Format_Atom(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return 0;
  auto& table = Table();
  if (!table) table = HashTable_New();
  // Atoms are the table index plus one, so index 0 becomes atom 1 and 0 stays free to mean no
  // format; a failed add (a negative index) also gives 0.
  int index = HashTable_AddOrFind(table.get(), name, kNoValue, 0);
  return index < 0 ? 0 : index + 1;
}

FormatAtom Format_Find(std::string_view name) {
  auto& table = Table();
  if (!table || name.empty()) return 0;
  int index = HashTable_Find(table.get(), name, nullptr, nullptr);
  return index < 0 ? 0 : index + 1;
}

FormatAtom Format_TypeAtom(std::string_view type) {
  return Format_Atom(Str_Lower(type));
}

std::string_view Format_Name(FormatAtom atom) {
  const char* key = nullptr;
  // Atom 3 reads the key at index 2; an atom below 1 returns an empty view before the table is
  // consulted.
  if (atom < 1 || HashTable_Get(Table().get(), atom - 1, &key, nullptr, nullptr) < 0) return {};
  return key;
}

void Format_FreeAll() {
  Table().reset();
}

bool Format_Matches(FormatAtom pattern_atom, FormatAtom format_atom) {
  std::string_view pattern = Format_Name(pattern_atom);
  std::string_view format = Format_Name(format_atom);
  // "*" alone matches every format, even an atom with no name.
  if (pattern == "*") return true;
  if (pattern.find('*') == std::string_view::npos) return false;
  auto pattern_slash = pattern.find('/');
  auto format_slash = format.find('/');
  if (pattern_slash == std::string_view::npos || format_slash == std::string_view::npos) {
    return false;
  }
  std::string_view pattern_type = pattern.substr(0, pattern_slash);
  std::string_view pattern_sub = pattern.substr(pattern_slash + 1);
  std::string_view type = format.substr(0, format_slash);
  std::string_view sub = format.substr(format_slash + 1);
  if (pattern_type == "*") return pattern_sub == "*" || Str_EqualNoCase(pattern_sub, sub);
  return pattern_sub == "*" && Str_EqualNoCase(pattern_type, type);
}

}  // namespace kv
