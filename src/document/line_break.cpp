// The line-break tables and the break-after rule; see line_break.h.
#include "document/line_break.h"

#include <array>
#include <bitset>
#include <string>

#include "document/jconv.h"
#include "document/sjis.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

// What a single byte is to the rule, in one conversion mode.
enum HalfClass : unsigned char { kOther = 0, kNoEnd = 1, kNoStart = 2, kKana = 3 };

// The tables are written as text here and become lookup tables once, the first
// time they are needed: a class per byte and mode, and a bit per double-byte
// character, so that the rule costs a load per byte.
struct BreakTables {
  std::array<std::array<HalfClass, 256>, 3> half{};
  std::bitset<65536> no_start_full;
  std::bitset<65536> no_end_full;

  BreakTables() {
    Pairs(no_start_full,
          "、。，．？！ー’”）〕］｝〉》」』】ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ");
    Pairs(no_end_full, "‘“（〔［｛〈《「『【");
    // Mode 0 asks nothing of the tables; modes 1 and 2 differ in the half-width
    // katakana, which are Latin-1 letters in mode 2. The first table begins with a
    // space.
    Bytes(1, kNoStart, " ),.?!>]}｡｣､ｧｨｩｪｫｬｭｮｯｰﾞﾟ");
    Bytes(2, kNoStart, " ),.?!>]}");
    Bytes(1, kNoEnd, "(<[{｢");
    Bytes(2, kNoEnd, "(<[{");
    for (int b = 0xA0; b <= 0xDF; ++b)
      if (half[1][static_cast<std::size_t>(b)] == kOther)
        half[1][static_cast<std::size_t>(b)] = kKana;
  }

  static unsigned Code(unsigned char lead, unsigned char trail) { return lead << 8 | trail; }

  static void Pairs(std::bitset<65536>& set, const char* utf8) {
    const std::string sjis = platform::Sjis(utf8);
    for (std::size_t i = 0; i + 1 < sjis.size(); i += 2)
      set.set(Code(static_cast<unsigned char>(sjis[i]), static_cast<unsigned char>(sjis[i + 1])));
  }

  void Bytes(int mode, HalfClass what, const char* utf8) {
    for (char c : platform::Sjis(utf8)) {
      HalfClass& slot = half[static_cast<std::size_t>(mode)][static_cast<unsigned char>(c)];
      // A byte in both tables is judged as one that may not end a line, which the
      // rule asks first.
      if (slot != kNoEnd) slot = what;
    }
  }
};

const BreakTables& Tables() {
  static const BreakTables tables;
  return tables;
}

bool InFull(const std::bitset<65536>& set, std::string_view character) {
  if (character.size() < 2) return false;
  return set.test(BreakTables::Code(static_cast<unsigned char>(character[0]),
                                    static_cast<unsigned char>(character[1])));
}

HalfClass HalfOf(unsigned char byte, int mode) {
  return Tables().half[static_cast<std::size_t>(mode == 1 ? 1 : 2)][byte];
}

}  // namespace

bool Jconv_NoLineStart(std::string_view character) {
  return InFull(Tables().no_start_full, character);
}

bool Jconv_NoLineEnd(std::string_view character) {
  return InFull(Tables().no_end_full, character);
}

bool Jconv_NoLineStartHalf(unsigned char byte) {
  return Jconv_NoLineStartHalf(byte, Jconv_Mode());
}

bool Jconv_NoLineEndHalf(unsigned char byte) {
  return Jconv_NoLineEndHalf(byte, Jconv_Mode());
}

bool Jconv_NoLineStartHalf(unsigned char byte, int mode) {
  return HalfOf(byte, mode) == kNoStart;
}

bool Jconv_NoLineEndHalf(unsigned char byte, int mode) {
  return HalfOf(byte, mode) == kNoEnd;
}

std::vector<bool> Jconv_BreakAfter(std::string_view run) {
  std::vector<unsigned char> allowed(run.size());
  Jconv_BreakAfter(run, Jconv_Mode(), allowed.data());
  return std::vector<bool>(allowed.begin(), allowed.end());
}

void Jconv_BreakAfter(std::string_view run, int mode, unsigned char* allowed) {
  const std::size_t n = run.size();
  if (mode == 0) {
    for (std::size_t i = 0; i < n; ++i)
      allowed[i] = run[i] == ' ';
    return;
  }
  const BreakTables& t = Tables();
  const std::array<HalfClass, 256>& half = t.half[mode == 1 ? 1 : 2];
  // Which bytes begin a double-byte character, decided from the start of the run;
  // `allowed` holds that mark until the byte is judged.
  constexpr unsigned char kLead = 2;
  for (std::size_t i = 0; i < n; ++i) {
    allowed[i] = 0;
    if (Sjis_IsLeadByte(run[i]) && i + 1 < n) {
      allowed[i] = kLead;
      allowed[++i] = 0;
    }
  }
  // About the character to the right of the one being judged: it may not begin a
  // line; a break before it is allowed even after a Latin character.
  bool right_no_start = false;
  bool right_wide = false;
  for (std::size_t k = n; k-- > 0;) {
    const auto b = static_cast<unsigned char>(run[k]);
    bool allow;
    bool no_start = false;
    bool wide = false;
    if (allowed[k] == kLead) {
      allowed[k] = 0;  // judged with its second byte; a break inside is never allowed
      continue;
    }
    if (k > 0 && allowed[k - 1] == kLead) {
      const unsigned code = BreakTables::Code(static_cast<unsigned char>(run[k - 1]), b);
      if (t.no_end_full.test(code)) {
        allow = false;
        wide = true;
      } else if (t.no_start_full.test(code)) {
        allow = !right_no_start;
        no_start = true;
      } else {
        allow = !right_no_start;
        wide = true;
      }
    } else {
      switch (half[b]) {
        case kNoEnd:
          allow = false;
          wide = true;
          break;
        case kNoStart:
          allow = !right_no_start;
          no_start = true;
          break;
        case kKana:  // half-width katakana (mode 1)
          allow = !right_no_start;
          wide = true;
          break;
        default:
          allow = right_wide;
          break;
      }
    }
    allowed[k] = allow || b == ' ';
    right_no_start = no_start;
    right_wide = wide;
  }
}

}  // namespace kv
