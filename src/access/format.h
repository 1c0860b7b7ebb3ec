// Format atoms: every format the program deals with (a MIME type such as
// "text/html", or a pseudo type naming a destination such as "www/present") is
// handled as a small integer. Atoms are handed out on first use and keep their
// meaning until Format_FreeAll at shut-down.
#pragma once

#include <string_view>

namespace kv {

using FormatAtom = int;  // >= 1; 0 means no format

// The destinations a load can ask for.
inline constexpr std::string_view kFormatPresent = "www/present";
inline constexpr std::string_view kFormatInlineImage = "www/inline_image";
inline constexpr std::string_view kFormatUnknown = "www/unknown";
inline constexpr std::string_view kFormatHotlist = "www/hotlist";
inline constexpr std::string_view kFormatGlobalHistory = "www/global_history";
inline constexpr std::string_view kFormatMap = "www/map";
inline constexpr std::string_view kFormatAny = "*/*";

// The atom of a name, compared byte for byte; created when new. 0 for an empty name
// or one holding a NUL byte.
FormatAtom Format_Atom(std::string_view name);
// The atom of a name the program knows already (compared byte for byte), or 0;
// nothing is created.
FormatAtom Format_Find(std::string_view name);
// The atom for a type token received from outside (a Content-Type, a transfer
// encoding, a file type): ASCII letters are folded to lower case first, so that
// "Text/HTML" and "text/html" name the same format.
FormatAtom Format_TypeAtom(std::string_view type);
// The name of an atom; empty for an atom that was never handed out.
std::string_view Format_Name(FormatAtom atom);
// Forgets every atom (shut-down, and between tests).
void Format_FreeAll();

// Whether a converter's pattern ("*", "*/*", "text/*", "*/html") covers a format.
// A pattern without '*' matches nothing here: equal atoms are the caller's test.
// Type and subtype compare without regard to ASCII case.
bool Format_Matches(FormatAtom pattern, FormatAtom format);

}  // namespace kv
