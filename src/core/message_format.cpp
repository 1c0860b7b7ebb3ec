// The message formatter; see message_format.h.
#include "core/message_format.h"

#include <charconv>
#include <cstdint>

namespace kv {

namespace {

// Writes the number in decimal or in lower-case hexadecimal, left-padded with '0' to width digits.
// 32 bytes hold any long long in either base, sign included.
void AppendNumber(std::string& out, long long number, bool hex, int width) {
  char digits[32];
  std::to_chars_result r;
  if (hex) {
    // Hexadecimal shows the bits, as an unsigned 32-bit word does for system codes.
    auto bits = static_cast<unsigned long long>(number);
    // Only negatives that fit in 32 bits are masked. -1 gives "ffffffff", while a value below
    // INT32_MIN keeps all 64 bits and gives 16 hex digits.
    if (number < 0 && number >= INT32_MIN) bits &= 0xFFFFFFFFull;
    r = std::to_chars(digits, digits + sizeof digits, bits, 16);
  } else {
    r = std::to_chars(digits, digits + sizeof digits, number);
  }
  auto length = static_cast<int>(r.ptr - digits);
  // Padding counts digits only: width 8 with 0x1f gives "0000001f". A number longer than width is
  // not cut.
  if (width > length) out.append(static_cast<std::size_t>(width - length), '0');
  out.append(digits, r.ptr);
}

}  // namespace

std::string Message_Format(std::string_view format, std::span<const MessageArg> args) {
  std::string out;
  out.reserve(format.size() + 32);
  std::size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    // Only "{{" is an escape; a '}' outside a placeholder is copied like any other character.
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    std::size_t close = format.find('}', i);
    // An unclosed '{' is copied literally, together with the rest of the format.
    if (close == std::string_view::npos) {
      out.append(format.substr(i));
      break;
    }
    std::string_view placeholder = format.substr(i + 1, close - i - 1);
    i = close + 1;
    std::string_view conversion;
    if (auto colon = placeholder.find(':'); colon != std::string_view::npos) {
      conversion = placeholder.substr(colon + 1);
      placeholder = placeholder.substr(0, colon);
    }
    unsigned index = 0;
    auto [end, ec] =
        std::from_chars(placeholder.data(), placeholder.data() + placeholder.size(), index);
    // An index that does not parse, or is 0 or past the last argument, drops the whole
    // placeholder, so nothing is inserted for it.
    if (ec != std::errc() || end != placeholder.data() + placeholder.size() || index == 0 ||
        index > args.size()) {
      continue;
    }
    const MessageArg& arg = args[index - 1];
    if (conversion.empty()) {
      if (arg.is_number()) {
        AppendNumber(out, arg.number(), false, 0);
      } else {
        out.append(arg.text());
      }
      continue;
    }
    // A conversion is used only for a number, and only when it ends in 'x': "{1:x}" with 255 gives
    // "ff".
    if (!arg.is_number() || conversion.back() != 'x') continue;
    int width = 0;
    // The digits before the 'x' give the width. With no digits, or with other characters, width
    // stays 0 and nothing is padded.
    std::from_chars(conversion.data(), conversion.data() + conversion.size() - 1, width);
    AppendNumber(out, arg.number(), true, width);
  }
  return out;
}

}  // namespace kv
