// Form data as servers receive it: engine text converted into the coding the
// preferences choose for submissions, and escaped as
// application/x-www-form-urlencoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document/sjis.h"

namespace kv {

// Appends `bytes` escaped: a space becomes '+'; '*', '-', '.', '@', '_', digits and
// ASCII letters stay; every other byte becomes '%' and two upper-case hex digits.
void Form_AppendEscaped(std::string& out, std::string_view bytes);

// Engine text in `code` (kEuc, kJis or kShiftJis) under conversion mode `mode`
// (Code_Conversion: 0 sends the bytes as they are). nullopt when the text holds a
// character the code cannot write: nothing is then sent rather than something
// else, or nothing, in its place. Such characters are the Latin-1 characters of
// mode 2, half-width katakana outside Shift-JIS (EUC writes them only with
// EUC_hankana on and CONV_hanzen off), double-byte characters beyond JIS X 0208
// outside Shift-JIS, and a lead byte without its second byte.
std::optional<std::string> Form_Convert(std::string_view text, JapaneseCode code, int mode);

// The name the user is shown for a code: "EUC", "JIS" or "Shift-JIS".
std::string_view Form_CodeName(JapaneseCode code);

}  // namespace kv
