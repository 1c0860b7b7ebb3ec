// The HTML text of the pages the proxy server makes itself: FTP directory pages,
// Gopher menus, search pages and phone-book results. The page is bytes as the
// server gave them: names and menu texts pass through in whatever coding they
// came in (the browser recognises it), and only the few bytes that would change
// the markup are written as entities. Text in JIS keeps its two-byte runs whole,
// and a run a server left open is closed before the next tag, so that no tag is
// read as part of a Japanese character.
#pragma once

#include <string>
#include <string_view>

namespace kv {

class HtmlPage {
 public:
  // The head with its title (none when empty), and the start of the body.
  explicit HtmlPage(std::string_view title);

  // "<TAG>" and "</TAG>"; tags are the program's own words, never outside text.
  void Open(std::string_view tag);
  void Close(std::string_view tag);
  // "<TAG>text</TAG>".
  void Element(std::string_view tag, std::string_view text);
  void Text(std::string_view text);
  // A link; `title` (when not empty) becomes its TITLE attribute, `with_empty_name`
  // adds NAME="" as the directory page's "Up to" link has it.
  void Link(std::string_view href, std::string_view text, std::string_view title = {},
            bool with_empty_name = false);
  // What has been written since the last Take, for a page sent as it grows.
  std::string Take();
  // The page (or its rest after Take), closed.
  std::string Finish();

 private:
  void Escaped(std::string_view text, bool attribute);
  std::string html_;
};

}  // namespace kv
