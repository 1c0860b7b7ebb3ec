// Conversion between the engine's bytes and Unicode (UTF-8). This is the one place
// where that happens: Japanese literals written in source files become engine
// bytes here, and the shell turns document text into something it can draw, copy
// to the clipboard or put in a title here, and typed or pasted text back.
//
// Engine text is Shift-JIS (code page 932) after the Japanese converter. What a
// byte stands for also depends on the conversion mode (Code_Conversion):
//   - mode 0, conversion off: bytes are single-byte Western text (windows-1252);
//   - mode 1: CP932, half-width katakana included;
//   - mode 2: CP932 with the Latin-1 shift: Latin-1 characters made by character
//     references were moved into the half-width range (0xA0-0xDF) and the nbsp
//     byte, out of the way of Shift-JIS lead bytes, and are shown as Latin-1.
// Built on iconv.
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

// What engine bytes stand for; see the top of this file.
enum class TextMode { kWestern, kShiftJis, kShiftJisLatin1Shift };

// The mode for a Code_Conversion value: 0 and 1 as they are, anything else 2.
TextMode TextModeFor(int code_conversion);

// The Latin-1 shift of one byte made by a character reference in mode 2: 0xC0 and
// above move down by 0x20, 0xA0 becomes the nbsp byte, 0xA9 becomes 0xB7, 0xAE
// becomes 0xD7; other bytes stay.
unsigned char ShiftLatin1(unsigned char byte, unsigned char nbsp_byte);
// The Latin-1 character a single byte of mode 2 is shown as: the nbsp byte is
// 0xA0, 0xB7 is 0xA9, 0xD7 is 0xAE, other bytes of 0xA0-0xDF move up by 0x20.
// Any other byte is returned unchanged (it is not a shifted character).
unsigned char UnshiftLatin1(unsigned char byte, unsigned char nbsp_byte);

// Engine bytes to UTF-8 for showing them. Never fails: a byte or pair that stands
// for no character becomes U+FFFD, and a lead byte whose second byte is ASCII
// gives U+FFFD for itself alone, so the ASCII byte still shows.
std::string EngineToUtf8(std::string_view bytes, TextMode mode, unsigned char nbsp_byte);
// The same, appended to `out`; runs of ASCII are copied as they stand.
void AppendEngineAsUtf8(std::string& out, std::string_view bytes, TextMode mode,
                        unsigned char nbsp_byte);

// The character at `pos` of engine bytes, moving `pos` past the one or two bytes it
// reads: EngineToUtf8 one character at a time, for whoever needs to know which
// bytes make which character (measuring and drawing text).
char32_t EngineNextChar(std::string_view bytes, std::size_t& pos, TextMode mode,
                        unsigned char nbsp_byte);

// UTF-8 (typed or pasted) to engine bytes. Never fails: a character that the mode
// cannot write becomes '?'. Whatever it writes, EngineToUtf8 shows as the same
// character.
std::string Utf8ToEngine(std::string_view utf8, TextMode mode, unsigned char nbsp_byte);
// The same for the text of a document read from UTF-8, appended to `out`, with runs
// of ASCII copied as they stand. A character the mode cannot write is written as
// its near twin where it has one (the wave dash and the other characters JIS and
// CP932 map apart, dashes, the bullet); one without, and a malformed sequence,
// become `fallback`.
void AppendUtf8AsEngine(std::string& out, std::string_view utf8, TextMode mode,
                        unsigned char nbsp_byte, std::string_view fallback);

}  // namespace kv::platform
