// The way out of the engine's Shift-JIS: text for a server that expects EUC or JIS
// (submitted forms, Gopher selectors) and the Japanese part of link URLs.
//
// Output settings come from Prefs(): JIS83 chooses the escapes of JIS output,
// EUC_hankana and CONV_hanzen what EUC output does with half-width katakana.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document/sjis.h"

namespace kv {

// Shift-JIS text in the given code: EUC (kEuc), JIS (kJis), or copied unchanged
// (any other code). A JIS run is opened with ESC $ B (JIS83) or ESC $ @, and closed
// before the next single byte and at the end with ESC ( B (JIS83) or ESC ( J. Only
// characters of JIS X 0208 (lead bytes 0x81-0x9F and 0xE0-0xEF with a valid second
// byte) are converted; any other byte, a lone lead byte included, is copied as a
// single byte, except that half-width katakana (0xA0-0xDF) are dropped from JIS and
// from EUC unless EUC_hankana is on and CONV_hanzen off (then they are written
// after SS2, 0x8E).
std::string Jconv_FromSjis(std::string_view in, JapaneseCode code);

// The code that submitted form data is written in: the Form_Kanji_Code setting.
JapaneseCode Jconv_FormCode();

// A link target with its Japanese part in the given code and escaped for a URL.
// Unchanged when it begins with "file:" (any case) or "#", when it has no
// double-byte character, or when its first one lies in the fragment (after a
// "#"). Otherwise, from the first double-byte character up to the next "#", the
// Japanese characters are converted with Jconv_FromSjis and every byte of theirs
// is written as %XX (upper-case hex); the single bytes between them are escaped
// only when they cannot stand in a URL (controls, space, 0x7F and above), so "/",
// "?", "=", "&" and existing %XX escapes stay, and so does the "#" part.
std::string Jconv_Link(std::string_view url, JapaneseCode code);
// The same for a document read from UTF-8: the part before the first "#" goes
// back into UTF-8 and its bytes above 0x7F (with controls and spaces) become %XX.
// nullopt when a character of it was one the engine could not hold: the address
// is lost, and a link to what is left would lead elsewhere.
std::optional<std::string> Jconv_LinkUtf8(std::string_view url);

}  // namespace kv
