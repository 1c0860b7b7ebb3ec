// Shift-JIS double-byte characters in byte text. Wherever text is scanned byte by
// byte for ASCII delimiters, a lead byte and the byte after it are one character:
// the second byte may look like '\', '|', ']' or a letter and must not be taken for
// one.
#pragma once

#include <cstddef>
#include <string_view>

namespace kv {

inline bool Dbcs_IsLead(char c) {
  auto b = static_cast<unsigned char>(c);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The length of the character that starts at `i`: 2 for a lead byte with a byte
// after it, else 1.
inline std::size_t Dbcs_CharLength(std::string_view s, std::size_t i) {
  return Dbcs_IsLead(s[i]) && i + 1 < s.size() ? 2 : 1;
}

// The largest length not above `max` that does not end inside a double-byte
// character.
inline std::size_t Dbcs_FitLength(std::string_view s, std::size_t max) {
  if (s.size() <= max) return s.size();
  std::size_t i = 0;
  while (i < max) {
    std::size_t n = Dbcs_CharLength(s, i);
    if (i + n > max) break;
    i += n;
  }
  return i;
}

// The position of the first `c` that is a character of its own, or npos.
inline std::size_t Dbcs_Find(std::string_view s, char c, std::size_t from = 0) {
  for (std::size_t i = from; i < s.size(); i += Dbcs_CharLength(s, i)) {
    if (s[i] == c) return i;
  }
  return std::string_view::npos;
}

}  // namespace kv
