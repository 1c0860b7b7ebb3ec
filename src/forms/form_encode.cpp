// Converting and escaping form data; see form_encode.h.
#include "forms/form_encode.h"

#include "core/preferences.h"
#include "document/jconv_output.h"

namespace kv {
namespace {

bool Kept(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' ||
         c == '-' || c == '.' || c == '@' || c == '_';
}

// Whether every character of `text` can be written in `code`.
bool Expressible(std::string_view text, JapaneseCode code, int mode) {
  const Preferences& prefs = Prefs();
  const bool euc_kana = prefs.euc_hankana && !prefs.conv_hanzen;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (Sjis_IsLeadByte(c)) {
      if (i + 1 >= text.size() || !Sjis_IsTrailByte(static_cast<unsigned char>(text[i + 1])))
        return false;
      // Lead bytes from 0xF0 are user-defined characters that only Shift-JIS holds.
      if (code != JapaneseCode::kShiftJis && c >= 0xF0) return false;
      ++i;
      continue;
    }
    if (c >= 0xA0 && c <= 0xDF) {
      // Mode 2 keeps Latin-1 characters here; no Japanese code has them.
      if (mode == 2) return false;
      if (code == JapaneseCode::kJis) return false;
      if (code == JapaneseCode::kEuc && !euc_kana) return false;
    }
  }
  return true;
}

}  // namespace

void Form_AppendEscaped(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if (c == ' ') {
      out.push_back('+');
    } else if (Kept(c)) {
      out.push_back(byte);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
}

std::optional<std::string> Form_Convert(std::string_view text, JapaneseCode code, int mode) {
  if (mode == 0) return std::string(text);
  if (!Expressible(text, code, mode)) return std::nullopt;
  if (code == JapaneseCode::kShiftJis) return std::string(text);
  return Jconv_FromSjis(text, code);
}

std::string_view Form_CodeName(JapaneseCode code) {
  switch (code) {
    case JapaneseCode::kJis:
      return "JIS";
    case JapaneseCode::kShiftJis:
      return "Shift-JIS";
    default:
      return "EUC";
  }
}

}  // namespace kv
