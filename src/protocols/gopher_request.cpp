// Reading a "gopher:" request; see gopher_request.h.
#include "protocols/gopher_request.h"

#include "access/url.h"

namespace kv {

namespace {

constexpr char kLowerHex[] = "0123456789abcdef";

// The bytes a link's selector keeps as they are; Gopher_EscapeSelector writes every other byte as
// '%' and two hex digits.
bool Acceptable(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '/' || c == '-' || c == '_' || c == '$';
}

bool SafeInLine(std::string_view text) {
  // The explicit length 4 takes in the NUL, which a view built from the bare literal would stop
  // before.
  return text.find_first_of(std::string_view("\r\n\t\0", 4)) == std::string_view::npos;
}

GopherRequestResult Refused(std::string why) {
  return GopherRequestResult{std::nullopt, std::move(why)};
}

}  // namespace

std::string Gopher_Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must be there: "%41" becomes 'A', while a "%4" at the end stays as it is.
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = Url_HexValue(text[i + 1]);
      int low = Url_HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string Gopher_EscapeSelector(char type, std::string_view selector) {
  std::string out;
  out.reserve(selector.size());
  // The link's path is "/" type selector, cut into segments at '/'; the first
  // segment begins with the type.
  std::size_t segment_start = 0;
  bool first = true;
  // The loop runs on to i == size, so the segment after the last '/' (or a selector without any)
  // is written too.
  for (std::size_t i = 0; i <= selector.size(); ++i) {
    if (i < selector.size() && selector[i] != '/') continue;
    std::string_view segment = selector.substr(segment_start, i - segment_start);
    // The first segment is judged with its type in front, since the link's path reads "/" type
    // selector. So type '1' with selector ".." gives "1..", and its dots stay.
    std::string whole = first ? std::string(1, type) + std::string(segment) : std::string(segment);
    // For example "a/../b": the second segment ".." becomes "%2e%2e". An empty segment is never a
    // dot segment.
    const bool dots = (whole == "." || whole == "..") && !segment.empty();
    for (char c : segment) {
      auto byte = static_cast<unsigned char>(c);
      if (Acceptable(byte) && !(dots && c == '.')) {
        out += c;
      } else {
        out += '%';
        out += kLowerHex[byte >> 4];
        out += kLowerHex[byte & 15];
      }
    }
    if (i < selector.size()) out += '/';
    segment_start = i + 1;
    first = false;
  }
  return out;
}

GopherRequestResult Gopher_ParseRequest(std::string_view path) {
  GopherRequest r;
  std::string_view rest;
  // A path shorter than two bytes, or one not beginning with '/', keeps type '1' and an empty
  // selector.
  if (path.size() >= 2 && path[0] == '/') {
    r.type = path[1];
    rest = path.substr(2);
  }
  if (r.type == '7' || r.type == '2') {
    std::size_t question = rest.find('?');
    std::string_view selector = rest.substr(0, question);
    // A '?' with nothing after it leaves the words unset, so AsksForWords answers with the page
    // that asks for them.
    if (question != std::string_view::npos && question + 1 < rest.size()) {
      std::string words(rest.substr(question + 1));
      // '+' becomes a space before unescaping, so "%2b" still gives a literal '+'.
      for (char& c : words)
        if (c == '+') c = ' ';
      r.words = Gopher_Unescape(words);
    }
    r.selector = Gopher_Unescape(selector);
  } else {
    r.selector = Gopher_Unescape(rest);
  }
  // Checked after unescaping, since "%0d" only becomes CR then.
  if (!SafeInLine(r.selector) || (r.words && !SafeInLine(*r.words))) {
    return Refused("The selector or the search words hold a line end, a tab or a NUL byte.");
  }
  if (r.type == '7' && r.words) {
    r.line = r.selector + "\t" + *r.words;
  } else if (r.type == '2' && r.words) {
    // A phone-book query sends its words only; the selector is not part of the line.
    r.line = "query " + *r.words;
  } else {
    r.line = r.selector;
  }
  r.line += "\r\n";
  return GopherRequestResult{std::move(r), {}};
}

}  // namespace kv
