// The line-break tables and the break-after rule; see line_break.h.
#include "document/line_break.h"

#include <string>

#include "document/jconv.h"
#include "document/sjis.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

// The tables are written as text here and become Shift-JIS bytes once, the first
// time they are needed.
struct BreakTables {
  std::string no_start_full = platform::Sjis(
      "、。，．？！ー’”）〕］｝〉》」』】ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ");
  std::string no_end_full = platform::Sjis("‘“（〔［｛〈《「『【");
  // The first table begins with a space.
  std::string no_start_half_mode1 = platform::Sjis(" ),.?!>]}｡｣､ｧｨｩｪｫｬｭｮｯｰﾞﾟ");
  std::string no_start_half_mode2 = platform::Sjis(" ),.?!>]}");
  std::string no_end_half_mode1 = platform::Sjis("(<[{｢");
  std::string no_end_half_mode2 = platform::Sjis("(<[{");
};

const BreakTables& Tables() {
  static const BreakTables tables;
  return tables;
}

// Whether a table of two-byte characters holds `character`.
bool HasPair(const std::string& table, std::string_view character) {
  if (character.size() < 2) return false;
  for (std::size_t i = 0; i + 1 < table.size(); i += 2)
    if (table[i] == character[0] && table[i + 1] == character[1]) return true;
  return false;
}

bool HasByte(const std::string& table, unsigned char byte) {
  return table.find(static_cast<char>(byte)) != std::string::npos;
}

}  // namespace

bool Jconv_NoLineStart(std::string_view character) {
  return HasPair(Tables().no_start_full, character);
}

bool Jconv_NoLineEnd(std::string_view character) {
  return HasPair(Tables().no_end_full, character);
}

bool Jconv_NoLineStartHalf(unsigned char byte) {
  const BreakTables& t = Tables();
  return HasByte(Jconv_Mode() == 1 ? t.no_start_half_mode1 : t.no_start_half_mode2, byte);
}

bool Jconv_NoLineEndHalf(unsigned char byte) {
  const BreakTables& t = Tables();
  return HasByte(Jconv_Mode() == 1 ? t.no_end_half_mode1 : t.no_end_half_mode2, byte);
}

std::vector<bool> Jconv_BreakAfter(std::string_view run) {
  std::vector<bool> allowed(run.size(), false);
  const int mode = Jconv_Mode();
  if (mode == 0) {
    for (std::size_t i = 0; i < run.size(); ++i)
      allowed[i] = run[i] == ' ';
    return allowed;
  }
  // Which bytes begin a double-byte character, decided from the start of the run.
  std::vector<bool> is_lead(run.size(), false);
  for (std::size_t i = 0; i < run.size(); ++i) {
    if (Sjis_IsLeadByte(run[i]) && i + 1 < run.size()) is_lead[i++] = true;
  }
  // About the character to the right of the one being judged: it may not begin a
  // line; a break before it is allowed even after a Latin character.
  bool right_no_start = false;
  bool right_wide = false;
  for (std::size_t k = run.size(); k-- > 0;) {
    const auto b = static_cast<unsigned char>(run[k]);
    bool allow;
    bool no_start = false;
    bool wide = false;
    if (is_lead[k]) {
      continue;  // judged with its second byte; a break inside is never allowed
    } else if (k > 0 && is_lead[k - 1]) {
      std::string_view character = run.substr(k - 1, 2);
      if (Jconv_NoLineEnd(character)) {
        allow = false;
        wide = true;
      } else if (Jconv_NoLineStart(character)) {
        allow = !right_no_start;
        no_start = true;
      } else {
        allow = !right_no_start;
        wide = true;
      }
    } else if (Jconv_NoLineEndHalf(b)) {
      allow = false;
      wide = true;
    } else if (Jconv_NoLineStartHalf(b)) {
      allow = !right_no_start;
      no_start = true;
    } else if (mode == 1 && b >= 0xA0 && b <= 0xDF) {
      allow = !right_no_start;  // half-width katakana
      wide = true;
    } else {
      allow = right_wide;
    }
    allowed[k] = allow || b == ' ';
    right_no_start = no_start;
    right_wide = wide;
  }
  return allowed;
}

}  // namespace kv
