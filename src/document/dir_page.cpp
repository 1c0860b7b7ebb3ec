// Directory pages; see dir_page.h.
#include "document/dir_page.h"

#include "access/url.h"
#include "document/tag_table.h"

namespace kv {

namespace {

// This is the title and heading used when the last path segment is empty, as at the root.
constexpr std::string_view kWelcome = "Welcome";

// It emits one complete element with no attributes: begin, text, close.
void Element(StructuredStream* target, int tag, std::string_view text) {
  target->isa->begin_element(target, tag, TagAttributes{});
  target->isa->put_string(target, text);
  target->isa->close_element(target, tag);
}

// HREF is always set. `with_empty_name` adds a NAME attribute whose value is empty.
void Link(StructuredStream* target, std::string_view href, std::string_view text,
          bool with_empty_name) {
  const TagInfo& a = TagTable_Html().tags[HTML_A];
  TagAttributes attributes;
  int href_at = TagInfo_FindAttribute(a, "HREF");
  attributes.present[static_cast<std::size_t>(href_at)] = true;
  attributes.values[static_cast<std::size_t>(href_at)] = std::string(href);
  if (with_empty_name) {
    int name_at = TagInfo_FindAttribute(a, "NAME");
    attributes.present[static_cast<std::size_t>(name_at)] = true;
    attributes.values[static_cast<std::size_t>(name_at)] = std::string();
  }
  target->isa->begin_element(target, HTML_A, attributes);
  target->isa->put_string(target, text);
  target->isa->close_element(target, HTML_A);
}

std::string Unescaped(std::string_view s) {
  std::string text(s);
  return Url_Unescape(text);
}

}  // namespace

void DirPage_Begin(StructuredStream* target, std::string_view url) {
  // Examples: "/pub/docs" gives segment "docs", title "docs directory" and link "docs/.." with
  // text "Up to pub". "/pub" gives link "pub/../" with text "Up to /". "/" gives only "Welcome".
  std::string path = Url_Resolve(url, "", URL_PATH | URL_PUNCT);
  auto slash = path.rfind('/');
  std::string_view segment = slash == std::string::npos ? std::string_view(path)
                                                        : std::string_view(path).substr(slash + 1);
  std::string name = Unescaped(segment);
  Element(target, HTML_TITLE, name.empty() ? std::string(kWelcome) : name + " directory");
  Element(target, HTML_H1, name.empty() ? kWelcome : std::string_view(name));
  // There is no "Up to" link when the segment is empty or the path has no slash.
  if (segment.empty() || slash == std::string::npos) return;

  // The link is relative to the page's own URL, so it names the segment as the URL
  // has it (escaped); only the text shows it unescaped.
  std::string_view above = std::string_view(path).substr(0, slash);
  auto before = above.rfind('/');
  if (before != std::string_view::npos) {
    Link(target, std::string(segment) + "/..", "Up to " + Unescaped(above.substr(before + 1)),
         true);
  } else {
    Link(target, std::string(segment) + "/../", "Up to /", true);
  }
}

void DirPage_Entry(StructuredStream* target, std::string_view directory_url,
                   std::string_view name) {
  // An escaped name starting with ".." gets a trailing slash, so ".." becomes "../".
  std::string escaped = Url_Escape(name, ESC_XPALPHA);
  if (escaped.starts_with("..")) escaped += '/';
  // The href joins the directory URL and the escaped name with a slash. The link text is the name
  // exactly as the server gave it.
  Link(target, std::string(directory_url) + "/" + escaped, name, false);
}

}  // namespace kv
