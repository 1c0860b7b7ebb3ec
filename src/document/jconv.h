// The Japanese code detector and converter that sits in front of every reader of
// document text (the SGML lexer, plain text, Gopher menus). Fed one byte at a
// time, it recognises JIS escape sequences, Shift-JIS and (in the automatic mode)
// EUC, turns all of them into Shift-JIS, and remembers the first code it saw.
//
// The conversion mode is the Code_Conversion setting, taken when the state is
// made (Jconv_Init): 0 passes bytes unchanged; 1 recognises JIS and Shift-JIS; 2
// (any other value) also EUC, until Shift-JIS has been seen. Jconv_Run converts a
// whole run, copying the bytes that need nothing as they stand. Half-width
// katakana are read in every code: single bytes in Shift-JIS, after ESC ( I in
// JIS, and after SS2 in a document known to be EUC.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/sjis.h"

namespace kv {

// The conversion mode of the preferences: 0, 1 or 2.
int Jconv_Mode();

enum class CvState : std::uint8_t {
  CV_KANJI = 1,       // between ESC $ B (or ESC $ @) and the escape that ends it
  CV_ASCII = 2,       // single bytes
  CV_ESC = 3,         // after ESC
  CV_EUC2 = 4,        // after the first byte of an EUC pair
  CV_SJIS2 = 5,       // after a Shift-JIS lead byte
  CV_ESC_DOLLAR = 6,  // after ESC $
  CV_ESC_PAREN = 7,   // after ESC (
  CV_KANA = 8,        // between ESC ( I and the escape that ends it: JIS X 0201 katakana
  CV_EUC_KANA = 9,    // after SS2 (0x8E) in a document known to be EUC
};

struct JconvState {
  // Set once, when the first multi-byte character is recognised.
  JapaneseCode detected = JapaneseCode::kNone;
  CvState state = CvState::CV_ASCII;
  // The byte held while its partner is awaited (a pair's first byte, or in kanji
  // mode the first byte of a JIS pair).
  unsigned char first = 0;
  bool has_first = false;
  std::uint8_t mode = 2;  // the conversion mode, fixed when the state is made
  // Jconv_Run stops before a byte from 0x80 up that could begin a character while
  // nothing is detected, so that the reader can guess the code from what follows.
  bool hold_high = false;
};

// What one input byte gives: at most three bytes.
using JconvBytes = std::array<char, 3>;

// Nothing detected, single-byte state, the conversion mode of the preferences
// (or `mode`).
void Jconv_Init(JconvState& state);
void Jconv_Init(JconvState& state, int mode);
// Back to the single-byte state, keeping what was detected; a held byte is dropped.
void Jconv_Reset(JconvState& state);
// Converts one byte; returns how many bytes it wrote to `out` (0 to 3).
int Jconv_Byte(JconvBytes& out, char byte, JconvState& state);
// Appends the conversion of `in` to `out`.
void Jconv_Buffer(std::string& out, std::string_view in, JconvState& state);
// Appends the conversion of a run of `in` to `out` and returns how many input
// bytes it took: all of them, except that it stops just after the byte on which a
// code is first detected, so that a reader can heed the detection from there on;
// `detected_from` then says where in `out` that byte's output begins. Bytes that
// need no conversion are found in bulk and copied as they stand. With hold_high
// it also stops before the first byte that would begin a character of a code not
// yet detected.
std::size_t Jconv_Run(std::string& out, std::string_view in, JconvState& state,
                      std::size_t* detected_from = nullptr);
// At the end of the input: returns the bytes still held (an unfinished pair or
// escape sequence) as they arrived, and resets the state, so nothing is lost.
std::string Jconv_Flush(JconvState& state);

// The Latin-1 shift of a byte made by a named character entity, when the mode is
// 2; the byte unchanged in the other modes. See platform/text_codec.h.
unsigned char Jconv_ShiftLatin1(unsigned char byte);
// The engine text for the character of a numeric reference (1 to 255). In modes
// 0 and 1 that is the byte itself. In mode 2 it is the shifted byte where the
// shift gives one that reads back as the same character; the characters it
// cannot place (0x80-0x9F, read as windows-1252, most of 0xA1-0xBF, and the
// multiplication and division signs, which share their bytes with the copyright
// and registered signs) are written as their Shift-JIS character, or "?".
std::string Jconv_ShiftReference(unsigned char byte);

}  // namespace kv
