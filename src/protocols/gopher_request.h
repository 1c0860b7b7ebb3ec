// What one "gopher:" request asks of the Gopher client: the item type, the
// selector and the search words, read from the address
// ("/" type selector ["?" words]) and checked before anything reaches the server.
// The selector and the words are unescaped ('%' and two hex digits; any other '%'
// stays as it is), the words after '+' has become a space; one holding CR, LF, NUL
// or TAB is refused, since those bytes would end the selector line (TAB only as the
// separator the client puts before the words) and carry a conversation of some
// other protocol to the server's port.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

inline constexpr std::uint16_t kGopherPort = 70;

struct GopherRequest {
  char type = '1';
  std::string selector;              // unescaped
  std::optional<std::string> words;  // a search's or phone book's, unescaped
  std::string line;                  // what is sent, with its CR LF

  // A search ('7') or phone book ('2') without words: answered with a page that
  // asks for them, without asking the server.
  bool AsksForWords() const { return (type == '7' || type == '2') && !words; }
};

struct GopherRequestResult {
  std::optional<GopherRequest> request;
  std::string error;
};

// `path` from the first '/' of the address, escaped (with its "?words").
GopherRequestResult Gopher_ParseRequest(std::string_view path);

// '%' and two hex digits become that byte; a '%' without them stays.
std::string Gopher_Unescape(std::string_view text);
// The selector as a link carries it: letters, digits and ". / - _ $" stay, every
// other byte is '%' and two lower-case hex digits; a '.' of a "." or ".." path
// segment is escaped too, so that no resolver takes the segment away and the
// server gets back exactly the bytes it gave. (Only an item of the type '.' itself
// cannot be linked so; menus show it as text.)
std::string Gopher_EscapeSelector(char type, std::string_view selector);

}  // namespace kv
