// The URL of the home page, opened when no URL is given at start-up and by the Home
// command, and of the built-in page it falls back to.
//
// The "Home Page" preference is a URL when it holds both ':' and '/'; a local path
// when it begins with '/' or holds '\'; otherwise a file name in the program
// directory ("initial.htm" when empty). Japanese characters in a network URL are
// then converted to the code servers expect (Form_Kanji_Code) and escaped.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/preferences.h"

namespace kv {

std::string HomePage_Url(const Preferences& prefs, std::string_view program_directory);
// "file:///" + the program directory in URL form + "initial.htm".
std::string HomePage_BuiltinUrl(std::string_view program_directory);

// Japanese characters in a URL: a "file:" URL or one that begins with '#' is left
// alone; otherwise the text from the first double-byte character up to the next '#'
// is handed to the encoder (Shift-JIS in, escaped text in the code asked for out)
// and replaced by its answer; the '#' part stays as it is.
std::string HomePage_ConvertJapanese(std::string_view url, FormKanjiCode code);

// The encoder is the Japanese converter followed by URL escaping; both live in other
// modules, which install it at start-up. Until one is installed URLs stay unchanged.
using KanjiUrlEncoder = std::function<std::string(std::string_view sjis, FormKanjiCode code)>;
void HomePage_SetKanjiUrlEncoder(KanjiUrlEncoder encoder);

}  // namespace kv
