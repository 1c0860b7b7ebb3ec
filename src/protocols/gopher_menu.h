// The pages a Gopher server's answers become: a menu as a list of links, the
// results of a phone-book (CSO) query, and the pages that ask for search words.
// The readers take the answer in pieces as it arrives and give back the page text
// those pieces make, so a long menu is shown while it comes. Lines end at LF (a CR
// is dropped) and keep at most their first 1,023 bytes. Menu texts pass through as
// the server sent them (the browser recognises their Japanese coding); selectors
// are escaped into the links (Gopher_EscapeSelector).
#pragma once

#include <string>
#include <string_view>

#include "protocols/html_page.h"

namespace kv {

inline constexpr std::size_t kGopherLineMax = 1023;

// The host that Gopher servers name in their error lines.
inline constexpr std::string_view kGopherErrorHost = "error.host";

class GopherLineReader {
 public:
  // Calls `line` for each line the bytes complete.
  template <typename OnLine>
  void Feed(std::string_view bytes, OnLine&& line) {
    while (!bytes.empty()) {
      std::size_t end = bytes.find('\n');
      Append(bytes.substr(0, end));
      if (end == std::string_view::npos) return;
      line(std::string_view(line_));
      line_.clear();
      bytes.remove_prefix(end + 1);
    }
  }
  // The last line, when it had no line end.
  template <typename OnLine>
  void Finish(OnLine&& line) {
    if (!line_.empty()) line(std::string_view(line_));
    line_.clear();
  }

 private:
  // Bytes of the line under way, without CR, up to the limit.
  void Append(std::string_view bytes) {
    while (!bytes.empty() && line_.size() < kGopherLineMax) {
      std::size_t cr = bytes.find('\r');
      std::string_view run = bytes.substr(0, cr);
      line_.append(run.substr(0, kGopherLineMax - line_.size()));
      if (cr == std::string_view::npos) return;
      bytes.remove_prefix(cr + 1);
    }
  }

  std::string line_;
};

class GopherMenu {
 public:
  GopherMenu();
  std::string Feed(std::string_view bytes);
  std::string Finish();
  // One menu line, as the reader gives it.
  void Line(std::string_view line);

 private:
  HtmlPage page_;
  GopherLineReader lines_;
  bool ended_ = false;  // the line "." ends the menu
};

class GopherCso {
 public:
  GopherCso();
  std::string Feed(std::string_view bytes);
  std::string Finish();
  void Line(std::string_view line);

 private:
  HtmlPage page_;
  GopherLineReader lines_;
  bool ended_ = false;
  std::string entry_;  // the entry number of the last result line
};

// The page that asks for search words: for a Gopher search, or for a CSO phone
// book when `phone_book`.
std::string Gopher_SearchPage(std::string_view url, bool phone_book);

}  // namespace kv
