// Directory pages; see dir_page.h.
#include "protocols/dir_page.h"

#include <string>

#include "access/url.h"

namespace kv {

namespace {

constexpr std::string_view kWelcome = "Welcome";

std::string Unescaped(std::string_view s) {
  std::string text(s);
  return Url_Unescape(text);
}

}  // namespace

HtmlPage DirPage_Begin(std::string_view url) {
  std::string path = Url_Resolve(url, "", URL_PATH | URL_PUNCT);
  auto slash = path.rfind('/');
  std::string_view segment = slash == std::string::npos ? std::string_view(path)
                                                        : std::string_view(path).substr(slash + 1);
  std::string name = Unescaped(segment);
  HtmlPage page(name.empty() ? std::string(kWelcome) : name + " directory");
  page.Element("H1", name.empty() ? kWelcome : std::string_view(name));
  if (segment.empty() || slash == std::string::npos) return page;

  // The link is relative to the page's own URL, so it names the segment as the URL
  // has it (escaped); only the text shows it unescaped.
  std::string_view above = std::string_view(path).substr(0, slash);
  auto before = above.rfind('/');
  if (before != std::string_view::npos) {
    page.Link(std::string(segment) + "/..", "Up to " + Unescaped(above.substr(before + 1)), {},
              true);
  } else {
    page.Link(std::string(segment) + "/../", "Up to /", {}, true);
  }
  return page;
}

void DirPage_Entry(HtmlPage& page, std::string_view directory_url, std::string_view name) {
  std::string escaped = Url_Escape(name, ESC_XPALPHA);
  if (escaped.starts_with("..")) escaped += '/';
  page.Link(std::string(directory_url) + "/" + escaped, name);
}

}  // namespace kv
