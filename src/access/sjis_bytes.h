// Shift-JIS byte classes for code that scans bytes for ASCII delimiters: the byte
// after a lead byte belongs to the same character and may look like '\', '|' or '@'.
#pragma once

namespace kv {

inline bool Sjis_IsLeadByte(char c) {
  auto b = static_cast<unsigned char>(c);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace kv
