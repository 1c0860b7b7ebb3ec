// The text rules the global history and the hotlist share: how titles and URLs are
// cleaned before they are kept, and how they are written into the HTML files so
// that they read back unchanged.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// Titles are kept (and read back) up to this many bytes, never ending inside a
// double-byte character.
inline constexpr std::size_t kNavTitleMax = 512;

// `title` without leading ASCII white space (the scan stops at a byte of 128 or
// above), cut to kNavTitleMax; the URL when nothing is left.
std::string Nav_CleanTitle(std::string_view title, std::string_view url);
// Whether a title is only spaces, tabs and line ends (or empty).
bool Nav_IsBlank(std::string_view title);

// Text for the files: '&', '<', '>' and '"' become references, and so do control
// bytes (an ESC would switch a Shift-JIS reader into JIS). A lead byte that has no
// second byte after it would swallow the byte that follows when read back (the '<'
// of an end tag, the quote that ends a value); it is written as '?' in a title
// and as "%XX" in a URL.
std::string Nav_EscapeText(std::string_view text);
std::string Nav_EscapeUrl(std::string_view url);

}  // namespace kv
