// Shift-JIS basics shared by the Japanese converter, the line-break rule and every
// scanner of engine text: the code numbers of the Japanese codes, which bytes lead
// a double-byte character, whether a byte of a string is such a lead byte, and the
// arithmetic between JIS, EUC and Shift-JIS byte pairs.
#pragma once

#include <cstddef>
#include <string_view>

namespace kv {

// The code a document arrived in, or the code to write: the numbers are stored in
// stream records and passed between subsystems.
// UTF-8 is no Japanese code, but a document read from it is held in Shift-JIS like
// the others and its links go back into UTF-8.
enum class JapaneseCode : int { kNone = 0, kJis = 1, kEuc = 4, kShiftJis = 5, kUtf8 = 8 };

inline bool Sjis_IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
inline bool Sjis_IsLeadByte(char b) {
  return Sjis_IsLeadByte(static_cast<unsigned char>(b));
}
// A byte that can follow a lead byte in a Shift-JIS character.
inline bool Sjis_IsTrailByte(unsigned char b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// True when the byte at `pos` is a lead byte, deciding from the start of the text:
// a lead byte and the byte after it are one character, so a byte in the lead range
// that is the second byte of a character is not a lead byte. A lead byte with
// nothing after it still counts; nothing past the text is ever read.
bool Jconv_IsLead(std::string_view text, std::size_t pos);
// True when the byte just before `end` is a lead byte (false when end is 0).
bool Jconv_IsLeadBefore(std::string_view text, std::size_t end);

struct BytePair {
  unsigned char first = 0;
  unsigned char second = 0;
  friend bool operator==(const BytePair&, const BytePair&) = default;
};

// The pair conversions. For pairs of their code's range (JIS 0x21-0x7E, EUC
// 0xA1-0xFE, Shift-JIS lead 0x81-0x9F or 0xE0-0xEF with a second byte) they are
// exact inverses; other bytes give some pair, computed modulo 256.
BytePair Jconv_JisToSjis(unsigned char j1, unsigned char j2);
BytePair Jconv_SjisToJis(unsigned char s1, unsigned char s2);
BytePair Jconv_EucToSjis(unsigned char e1, unsigned char e2);
BytePair Jconv_SjisToEuc(unsigned char s1, unsigned char s2);

}  // namespace kv
