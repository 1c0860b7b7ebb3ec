// Conversion between the engine's bytes (Shift-JIS, code page 932) and UTF-8, for
// the places where text meets Unicode: Japanese literals written in source files,
// and the shell's drawing, clipboard and titles. Built on iconv.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv::platform {

// Exact conversions: nullopt when a character has no counterpart.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);

// For literals the program itself supplies: converted once, lossless by
// construction (a test checks every table); an unconvertible literal aborts.
std::string Sjis(std::string_view utf8_literal);

}  // namespace kv::platform
