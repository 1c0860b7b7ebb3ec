// Escaping and unescaping bytes of URLs; see url.h.
#include "access/url.h"

namespace kv {

namespace {

// The escape classes a byte of 0x20-0x7F belongs to; bytes outside that range
// belong to none.
int EscapeClasses(unsigned char c) {
  // Bytes above 0x7F, including every byte of a double-byte character, belong to no class, so
  // Url_Escape escapes them under any mask.
  if (c < 0x20 || c > 0x7F) return 0;
  bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  if (alnum || c == '*' || c == '-' || c == '.' || c == '@' || c == '_') {
    // The classes nest: each byte in ESC_XALPHA is also in the two wider classes, so a wider mask
    // keeps more bytes as they are.
    return ESC_XALPHA | ESC_XPALPHA | ESC_PATH;
  }
  if (c == '+') return ESC_XPALPHA | ESC_PATH;
  if (c == '/') return ESC_PATH;
  return 0;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

std::string Url_Escape(std::string_view s, int mask, char keep) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    auto byte = static_cast<unsigned char>(c);
    // A `keep` of '\0' means no extra byte, so a NUL is always escaped.
    if ((EscapeClasses(byte) & mask) || (keep != '\0' && c == keep)) {
      out += c;
    } else {
      out += '%';
      // High nibble first, e.g. space gives "%20" and 0xE9 gives "%E9".
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 15];
    }
  }
  return out;
}

int Url_HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string& Url_Unescape(std::string& s) {
  // The write index `out` never passes the read index `i`, because each decoded escape turns three
  // bytes into one, so decoding in place is possible.
  std::size_t out = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Needs two bytes after the '%': "%4" at the end, or "%zz", is copied unchanged.
    if (s[i] == '%' && i + 2 < s.size()) {
      int high = Url_HexValue(s[i + 1]);
      int low = Url_HexValue(s[i + 2]);
      if (high >= 0 && low >= 0) {
        // E.g. "%41" gives 'A'; "%00" gives a NUL, which Url_UnescapeFileName refuses.
        s[out++] = static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    s[out++] = s[i];
  }
  s.resize(out);
  return s;
}

std::optional<std::string> Url_UnescapeFileName(std::string_view s) {
  std::string name(s);
  Url_Unescape(name);
  if (name.find('\0') != std::string::npos) return std::nullopt;
  return name;
}

}  // namespace kv
