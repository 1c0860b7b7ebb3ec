// String helpers shared by the whole program. Text is bytes; only ASCII letters are
// folded, so Shift-JIS and Latin-1 bytes pass through untouched.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// -1, 0 or 1 after folding ASCII upper case to lower case. Bytes compare as signed
// values, so bytes 0x80 and above sort below ASCII; a prefix sorts first.
int Str_CompareNoCase(std::string_view a, std::string_view b);
// The same over at most n bytes of each (0 when n <= 0).
int Str_CompareNoCaseN(std::string_view a, std::string_view b, int n);
bool Str_EqualNoCase(std::string_view a, std::string_view b);
bool Str_StartsWithNoCase(std::string_view s, std::string_view prefix);
// The text up to its first NUL (or all of it).
std::string Str_Duplicate(std::string_view s);
// The first n bytes (fewer when s is shorter or has a NUL earlier).
std::string Str_DuplicateN(std::string_view s, int n);
// dst := the first n bytes of src (stopping at a NUL). Returns dst.
std::string& Str_CopyN(std::string& dst, std::string_view src, int n);
// dst += the first n bytes of src (stopping at a NUL). Returns dst.
std::string& Str_AppendN(std::string& dst, std::string_view src, int n);
// Folds ASCII upper-case letters to lower case in place.
void Str_ToLower(std::string& s);
std::string Str_Lower(std::string_view s);
// A pointer to the NUL that ends a C string.
const char* Str_End(const char* s);
char* Str_End(char* s);

}  // namespace kv
