// The structured target of the SGML lexer: what a reader of HTML (the document
// builder, the map-file, hotlist and history readers) receives from it. A target
// is a record whose first member points to its operations table and whose second
// is the Japanese code detected in its document, which the lexer reads and writes
// and the target leaves alone (it starts at none).
//
// A target frees itself in finish and in abort.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "document/sjis.h"

namespace kv {

// Room for the attributes of any tag (the most any tag has is 12).
inline constexpr int kMaxAttributes = 20;

// The attributes of one start tag, by their index in the tag's list. An attribute
// is present when it was given; its value is empty (nullopt) when it was given
// without "=". Absent attributes never carry a value.
struct TagAttributes {
  std::array<bool, kMaxAttributes> present{};
  std::array<std::optional<std::string>, kMaxAttributes> values;

  bool Has(int index) const { return index >= 0 && index < kMaxAttributes && present[index]; }
  // The value, or null when the attribute is absent or has none.
  const std::string* Value(int index) const {
    return Has(index) && values[index] ? &*values[index] : nullptr;
  }
};

struct StructuredStream;

// The operations of a target, in their fixed order. add_source and block_done
// may be null.
struct StructuredStreamClass {
  std::string_view name;
  void (*finish)(StructuredStream* target);
  void (*abort)(StructuredStream* target, int error);
  void (*put_char)(StructuredStream* target, char byte);
  void (*put_string)(StructuredStream* target, std::string_view text);
  void (*put_block)(StructuredStream* target, std::string_view bytes);
  void (*begin_element)(StructuredStream* target, int tag, const TagAttributes& attributes);
  void (*close_element)(StructuredStream* target, int tag);
  void (*add_entity)(StructuredStream* target, int entity);
  // The document's bytes as the lexer reads them (after the Japanese converter).
  void (*add_source)(StructuredStream* target, std::string_view bytes);
  // The end of a block of input: a good moment for incremental work.
  void (*block_done)(StructuredStream* target);
};

struct StructuredStream {
  const StructuredStreamClass* isa = nullptr;
  JapaneseCode detected_code = JapaneseCode::kNone;
};

}  // namespace kv
