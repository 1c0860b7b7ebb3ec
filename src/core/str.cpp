// String helpers; see str.h.
#include "core/str.h"

#include <cstring>

namespace kv {

namespace {

// Only ASCII A-Z are folded; the result is signed, so bytes 0x80 and above are negative and sort
// before ASCII.
signed char Fold(char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return static_cast<signed char>(c);
}

// Views may hold embedded NULs; the copy helpers stop at the first one, as C string functions do.
std::string_view UpToNul(std::string_view s) {
  auto nul = s.find('\0');
  return nul == std::string_view::npos ? s : s.substr(0, nul);
}

std::string_view Prefix(std::string_view s, int n) {
  s = UpToNul(s);
  // A negative n counts as 0 and yields an empty prefix.
  if (n < 0) n = 0;
  return s.substr(0, std::min<std::size_t>(s.size(), static_cast<std::size_t>(n)));
}

}  // namespace

int Str_CompareNoCase(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  // Example: "abc" against "ABD" folds to 'c' against 'd' and returns -1; "ab" against "abc"
  // matches for two bytes, then the shorter sorts first, giving -1.
  for (std::size_t i = 0; i < n; ++i) {
    signed char x = Fold(a[i]);
    signed char y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int Str_CompareNoCaseN(std::string_view a, std::string_view b, int n) {
  if (n <= 0) return 0;
  auto limit = static_cast<std::size_t>(n);
  // Each side is cut to n bytes before comparing, so "abcX" and "ABCy" with n 3 give 0.
  return Str_CompareNoCase(a.substr(0, std::min(a.size(), limit)),
                           b.substr(0, std::min(b.size(), limit)));
}

bool Str_EqualNoCase(std::string_view a, std::string_view b) {
  // Unequal lengths can never compare equal, so the size test skips the byte loop.
  return a.size() == b.size() && Str_CompareNoCase(a, b) == 0;
}

bool Str_StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && Str_CompareNoCase(s.substr(0, prefix.size()), prefix) == 0;
}

std::string Str_Duplicate(std::string_view s) {
  return std::string(UpToNul(s));
}

std::string Str_DuplicateN(std::string_view s, int n) {
  return std::string(Prefix(s, n));
}

std::string& Str_CopyN(std::string& dst, std::string_view src, int n) {
  dst.assign(Prefix(src, n));
  return dst;
}

std::string& Str_AppendN(std::string& dst, std::string_view src, int n) {
  dst.append(Prefix(src, n));
  return dst;
}

void Str_ToLower(std::string& s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

std::string Str_Lower(std::string_view s) {
  std::string out(s);
  Str_ToLower(out);
  return out;
}

const char* Str_End(const char* s) {
  // A null pointer gives null and never reaches strlen.
  return s ? s + std::strlen(s) : nullptr;
}

char* Str_End(char* s) {
  return s ? s + std::strlen(s) : nullptr;
}

}  // namespace kv
