// Bytes written for a failure message: printable ASCII as it is, the rest as \xNN.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kv::test {

inline std::string Hex(std::string_view bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out.push_back(static_cast<char>(b));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
    }
  }
  return out;
}

}  // namespace kv::test
