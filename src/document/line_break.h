// Japanese line-breaking rules, used by layout and by plain-text formatting:
// which characters may not begin a line, which may not end one, and where a run
// of text may be cut.
//
// Full-width characters are Shift-JIS pairs, compared as two-byte units. The
// half-width tables depend on the conversion mode: in mode 1 they hold half-width
// katakana punctuation as well; in mode 2 those bytes are Latin-1 letters. The
// tables are looked up, not searched: a class per byte, a bit per pair.
#pragma once

#include <string_view>
#include <vector>

namespace kv {

// `character` is the two bytes of a Shift-JIS character (more are ignored).
bool Jconv_NoLineStart(std::string_view character);
bool Jconv_NoLineEnd(std::string_view character);
// The half-width tables of the conversion mode of the preferences, or of `mode`.
bool Jconv_NoLineStartHalf(unsigned char byte);
bool Jconv_NoLineEndHalf(unsigned char byte);
bool Jconv_NoLineStartHalf(unsigned char byte, int mode);
bool Jconv_NoLineEndHalf(unsigned char byte, int mode);

// For each byte of `run`, whether a line may end after it. The run is judged from
// its last byte to its first, each character by the one to its right: no break
// inside a Latin word or a double-byte character, none before a character that
// may not begin a line or after one that may not end it, and a break between a
// Latin word and a Japanese character. A space always allows a break after it.
// With conversion off (mode 0) only spaces do. A lead byte at the very end of the
// run, with no second byte, is judged as a single byte.
std::vector<bool> Jconv_BreakAfter(std::string_view run);
// The same in conversion mode `mode`, into `allowed` (one flag per byte of `run`,
// 1 where a break is allowed), for callers that judge many runs.
void Jconv_BreakAfter(std::string_view run, int mode, unsigned char* allowed);

}  // namespace kv
