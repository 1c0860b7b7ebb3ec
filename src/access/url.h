// URLs: every address in the program is a URL string. This splits a URL into its
// parts, resolves one URL against a base while picking out only the parts a caller
// wants, simplifies "." and ".." segments, escapes and unescapes bytes, compares
// and tokenises header and command text, turns local paths into "file:" URLs, and
// makes the short and password-free forms of a URL that are shown to the user.
//
// URLs are bytes (Shift-JIS inside the engine); wherever bytes are scanned for
// ASCII delimiters a double-byte character is stepped over whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// Part selection for Url_Resolve, combined by OR.
enum UrlPart : int {
  URL_ACCESS = 16,  // the scheme
  URL_HOST = 8,
  URL_PATH = 4,
  URL_ANCHOR = 2,
  URL_PUNCT = 1,  // the ":", "//", "/" and "#" that belong to the chosen parts
  URL_ALL = 31,
};

// The parts of a URL, each a view into the string that was split, or absent.
struct UrlParts {
  std::optional<std::string_view> access;    // the scheme, without its colon
  std::optional<std::string_view> host;      // after "//", up to the next '/'
  std::optional<std::string_view> absolute;  // the path after its leading '/'
  std::optional<std::string_view> relative;  // a path that does not begin with '/'
  std::optional<std::string_view> anchor;    // between the first '#' and the next
};

// Whether `s` can be a scheme: a letter, then letters, digits, '+', '-' or '.'.
bool Url_IsScheme(std::string_view s);
// The text before the first '#' of `url`, and its anchor (up to a second '#').
std::string_view Url_WithoutAnchor(std::string_view url);
std::optional<std::string_view> Url_Anchor(std::string_view url);

UrlParts Url_Split(std::string_view url);
// Where the ':' before the port of a host ("name:80", "[::1]:8080", without a user
// name) lies, or npos when it names no port: the colons of an IPv6 address in
// brackets are the address's.
std::size_t Url_PortColon(std::string_view host);
// The parts of `url` chosen by `flags`, the missing ones taken from `base`. Never
// cut: a cut address leads elsewhere, so the callers bound what they take in.
std::string Url_Resolve(std::string_view url, std::string_view base, int flags);
// Removes "." segments and a segment followed by "..", up to the first '?'.
void Url_Simplify(std::string& path);

// Escape classes: a byte of 0x20-0x7F whose class bit is in the mask stays as it is.
enum UrlEscapeClass : int {
  ESC_XALPHA = 1,   // A-Z a-z 0-9 * - . @ _
  ESC_XPALPHA = 2,  // the above and +
  ESC_PATH = 4,     // the above and /
};
// Every other byte (and not `keep`, when given) becomes '%' and two upper-case hex digits.
std::string Url_Escape(std::string_view s, int mask, char keep = '\0');
// Decodes "%" and two hex digits; any other '%' stays as it is.
std::string& Url_Unescape(std::string& s);
// The same for text that names a file: nullopt when the result would hold a NUL.
std::optional<std::string> Url_UnescapeFileName(std::string_view s);
// 0-15 for a hex digit of either case, -1 for anything else.
int Url_HexValue(char c);

// `s` without leading and trailing spaces, tabs and line ends.
std::string_view Url_Strip(std::string_view s);
// The difference of the first differing bytes after ASCII upper-case folding; when
// one string ends first, 1 if `b` ended and -1 if `a` ended.
int Url_CompareNoCase(std::string_view a, std::string_view b);
// The same over at most n bytes; when either string ends within them, the difference
// of those raw bytes.
int Url_CompareNoCaseN(std::string_view a, std::string_view b, int n);
// The next field of a header value or command line: after bytes below '!', either a
// quoted field (the quotes dropped, a backslash keeping the byte after it inside) or
// a run of bytes above ' '. The cursor moves past the byte that ended the field.
// nullopt at the end.
std::optional<std::string_view> Url_NextField(std::string_view& cursor);

// In place: ':' becomes '|' and '\' becomes '/' (the drive form of a path).
void Url_FromLocalPath(std::string& path);
// The "file:" URL of an absolute local path: a Linux path ("/home/a/b.htm" gives
// "file:///home/a/b.htm") or a drive path ("C:\dir\f.htm" gives "file:///C|/dir/f.htm").
// Bytes that would end the path in a URL ('%', '#', '?', controls, space) are escaped.
std::string Url_FromLocalFile(std::string_view path);
// In place, for a URL the user typed: the scheme in lower case, and "http://host"
// given its '/'.
void Url_Normalise(std::string& url);

// The URL as it may be shown (titles, lists, messages, the status line): a password
// in "user:password@" is replaced by "****". Never use it for the URL that is loaded.
std::string Url_ForDisplay(std::string_view url);
// The URL with the password of "user:password@" removed ("user@" stays): the form
// that is kept in files.
std::string Url_WithoutPassword(std::string_view url);
// At most 48 bytes of the display form: scheme and host, "/...", and the end of the
// path; or "..." and the last bytes of the URL, never cutting a double-byte character.
std::string Url_ShortForDisplay(std::string_view url);

}  // namespace kv
