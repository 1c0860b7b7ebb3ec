// Lead-byte scanning and pair arithmetic; see sjis.h.
#include "document/sjis.h"

namespace kv {

namespace {
// Keeps only the low eight bits, so the pair arithmetic below wraps modulo 256 instead of going
// out of a byte's range when given bytes outside a code's range.
unsigned char Byte(int value) {
  return static_cast<unsigned char>(value & 0xFF);
}
}  // namespace

bool Jconv_IsLead(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return false;
  std::size_t i = 0;
  // A lead byte and the byte after it are stepped over together, so the walk lands on every
  // character start; if it jumps past pos, pos is a second byte. With 81 81 81, pos 1 is a second
  // byte and pos 2 a lead byte.
  while (i < pos)
    i += Sjis_IsLeadByte(text[i]) ? 2 : 1;
  return i == pos && Sjis_IsLeadByte(text[pos]);
}

bool Jconv_IsLeadBefore(std::string_view text, std::size_t end) {
  return end > 0 && Jconv_IsLead(text, end - 1);
}

BytePair Jconv_JisToSjis(unsigned char j1, unsigned char j2) {
  // Two JIS rows share one lead byte: row 0x30 gives 0x0F/2 + 0x81 = 0x88, and an even row takes
  // second bytes from 0x9F, so 0x30 0x21 gives 0x88 0x9F.
  int s1 = (j1 - 0x21) / 2 + 0x81;
  if (s1 >= 0xA0) s1 += 0x40;
  int s2;
  if (j1 & 1)
    s2 = j2 >= 0x60 ? j2 + 0x20 : j2 + 0x1F;
  else
    s2 = j2 + 0x7E;
  return {Byte(s1), Byte(s2)};
}

BytePair Jconv_SjisToJis(unsigned char s1, unsigned char s2) {
  int j1, j2;
  // A second byte below 0x9F means an odd JIS row: 0x88 0x9F is not below it, so j1 = 2*0x88 -
  // 0xE0 = 0x30 and j2 = 0x9F - 0x7E = 0x21.
  if (s2 < 0x9F) {
    j1 = s1 < 0xE0 ? 2 * s1 - 0xE1 : 2 * s1 - 0x161;
    j2 = s2 >= 0x80 ? s2 - 0x20 : s2 - 0x1F;
  } else {
    j1 = s1 < 0xE0 ? 2 * s1 - 0xE0 : 2 * s1 - 0x160;
    j2 = s2 - 0x7E;
  }
  return {Byte(j1), Byte(j2)};
}

BytePair Jconv_EucToSjis(unsigned char e1, unsigned char e2) {
  return Jconv_JisToSjis(Byte(e1 - 0x80), Byte(e2 - 0x80));
}

BytePair Jconv_SjisToEuc(unsigned char s1, unsigned char s2) {
  BytePair jis = Jconv_SjisToJis(s1, s2);
  return {Byte(jis.first + 0x80), Byte(jis.second + 0x80)};
}

}  // namespace kv
