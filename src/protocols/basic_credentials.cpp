// Basic credentials; see basic_credentials.h.
#include "protocols/basic_credentials.h"

#include <cstdint>

#include "core/str.h"

namespace kv {

namespace {

// The index of each character is its six-bit value, and SextetOf is the inverse mapping.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Returns -1 for any character outside kAlphabet, '=' included, so the caller must handle padding
// before calling it.
int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Basic_Encode(std::string_view user, std::string_view password) {
  std::string plain;
  plain.reserve(user.size() + 1 + password.size());
  plain.append(user).append(":").append(password);
  std::string out = "Basic ";
  // Each three bytes become four characters, and a short last group is padded with '='. For
  // example, "a:" is 0x61 0x3A, so the group is 0x613A00, which gives sextets 24, 19 and 40, then
  // '=', making "YTo=".
  for (std::size_t i = 0; i < plain.size(); i += 3) {
    std::uint32_t group = static_cast<std::uint8_t>(plain[i]) << 16;
    if (i + 1 < plain.size()) group |= static_cast<std::uint8_t>(plain[i + 1]) << 8;
    if (i + 2 < plain.size()) group |= static_cast<std::uint8_t>(plain[i + 2]);
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += i + 1 < plain.size() ? kAlphabet[(group >> 6) & 63] : '=';
    out += i + 2 < plain.size() ? kAlphabet[group & 63] : '=';
  }
  return out;
}

std::optional<BasicCredentials> Basic_Decode(std::string_view value) {
  // The scheme ends at the first space and is compared without case, so "BASIC ..." is accepted. A
  // value with no space is refused.
  std::size_t space = value.find(' ');
  if (space == std::string_view::npos || !Str_EqualNoCase(value.substr(0, space), "basic")) {
    return std::nullopt;
  }
  std::string_view code = value.substr(space + 1);
  // Only spaces are trimmed here, not tabs.
  while (!code.empty() && code.front() == ' ')
    code.remove_prefix(1);
  while (!code.empty() && code.back() == ' ')
    code.remove_suffix(1);
  // Unpadded base64, whose length is not a multiple of four, is refused.
  if (code.empty() || code.size() % 4 != 0) return std::nullopt;
  std::string plain;
  for (std::size_t i = 0; i < code.size(); i += 4) {
    int padding = 0;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      char c = code[i + k];
      int sextet = 0;
      if (c == '=') {
        // Padding only at the very end, at most two.
        if (i + 4 != code.size() || k < 2) return std::nullopt;
        ++padding;
      } else {
        // A data character after '=' is refused, so "YT=o" fails.
        if (padding > 0) return std::nullopt;
        sextet = SextetOf(c);
        if (sextet < 0) return std::nullopt;
      }
      // '=' adds a zero sextet, so the three bytes stay at the same bit positions whatever the
      // padding.
      group = (group << 6) | static_cast<std::uint32_t>(sextet);
    }
    plain += static_cast<char>((group >> 16) & 0xff);
    // One '=' yields two bytes and two yield one. For example, "YTo=" decodes back to 'a' and ':'.
    if (padding < 2) plain += static_cast<char>((group >> 8) & 0xff);
    if (padding < 1) plain += static_cast<char>(group & 0xff);
  }
  // Only the first colon splits, so the password may itself contain colons. The decoded bytes are
  // not checked any further.
  std::size_t colon = plain.find(':');
  if (colon == std::string::npos) return std::nullopt;
  return BasicCredentials{plain.substr(0, colon), plain.substr(colon + 1)};
}

}  // namespace kv
