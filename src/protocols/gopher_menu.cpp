// Gopher menus, phone-book results and search pages; see gopher_menu.h.
#include "protocols/gopher_menu.h"

#include <vector>

#include "core/str.h"
#include "protocols/gopher_request.h"

namespace kv {

namespace {

constexpr std::string_view kIndent = "        ";
constexpr char kLowerHex[] = "0123456789abcdef";

std::vector<std::string_view> Fields(std::string_view text) {
  std::vector<std::string_view> fields;
  while (fields.size() < 3) {
    std::size_t tab = text.find('\t');
    fields.push_back(text.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    text.remove_prefix(tab + 1);
  }
  // The port; anything after a further TAB (Gopher+ fields) is not ours.
  fields.push_back(text.substr(0, text.find('\t')));
  return fields;
}

// A host as a link may carry it: the bytes of names and addresses stay, anything
// else is escaped (it could only make another address of the link).
std::string HostForLink(std::string_view host) {
  std::string out;
  for (char c : host) {
    auto byte = static_cast<unsigned char>(c);
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '.' || c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
    if (keep) {
      out += c;
    } else {
      out += '%';
      out += kLowerHex[byte >> 4];
      out += kLowerHex[byte & 15];
    }
  }
  return out;
}

}  // namespace

GopherMenu::GopherMenu() : page_("") {
  page_.Text("Select one of:\n\n");
  page_.Open("MENU");
}

std::string GopherMenu::Feed(std::string_view bytes) {
  lines_.Feed(bytes, [this](std::string_view line) { Line(line); });
  return page_.Take();
}

std::string GopherMenu::Finish() {
  lines_.Finish([this](std::string_view line) { Line(line); });
  page_.Close("MENU");
  return page_.Finish();
}

void GopherMenu::Line(std::string_view line) {
  if (ended_ || line.empty()) return;
  if (line == ".") {
    ended_ = true;
    return;
  }
  const char type = line[0];
  std::string_view rest = line.substr(1);
  if (!rest.empty()) page_.Open("LI");
  std::vector<std::string_view> fields = Fields(rest);
  std::string_view display = fields[0];
  std::string_view selector = fields.size() > 1 ? fields[1] : std::string_view();
  if (type == 'w') {
    page_.Link(selector, display);
    page_.Text("\n");
    return;
  }
  if (fields.size() < 3) {
    // No host: the line as it is.
    page_.Text(line);
    page_.Text("\n");
    return;
  }
  std::string_view host_name = fields[2];
  std::string host = HostForLink(host_name);
  if (fields.size() > 3 && !fields[3].empty() && fields[3] != "0") {
    host += ':';
    host += HostForLink(fields[3]);
  }
  page_.Text(kIndent);
  // Information lines, errors and items without a host are text.
  if (type == 'i' || type == '3' || type == '.' || host_name.empty() ||
      Str_EqualNoCase(host_name, kGopherErrorHost)) {
    page_.Text(display);
    page_.Text("\n");
    return;
  }
  std::string href;
  if (type == '8' || type == 'T') {
    href = type == '8' ? "telnet://" : "tn3270://";
    if (!selector.empty()) {
      // The selector is the login name: a '/' in it would end the host part.
      for (char c : Gopher_EscapeSelector('x', selector))
        href += c == '/' ? std::string("%2f") : std::string(1, c);
      href += '@';
    }
    href += host + "/";
  } else {
    href = "//" + host + "/" + type + Gopher_EscapeSelector(type, selector);
  }
  page_.Link(href, display, display);
  page_.Text("\n");
}

GopherCso::GopherCso() : page_("") {
  page_.Element("H1", "CSO Search Results");
  page_.Open("PRE");
}

std::string GopherCso::Feed(std::string_view bytes) {
  lines_.Feed(bytes, [this](std::string_view line) { Line(line); });
  return page_.Take();
}

std::string GopherCso::Finish() {
  lines_.Finish([this](std::string_view line) { Line(line); });
  page_.Text("\n");
  page_.Close("PRE");
  page_.Text("\n");
  return page_.Finish();
}

void GopherCso::Line(std::string_view line) {
  if (ended_ || line.empty()) return;
  if (line[0] == '2') {
    ended_ = true;
    return;
  }
  if (line[0] == '5') {
    // "5xx:message": the server's complaint, as a heading.
    ended_ = true;
    if (line.size() > 4) page_.Element("H2", line.substr(4));
    return;
  }
  if (line[0] != '-') return;
  // "-200:entry:field:value"; a line without both colons is no result.
  std::size_t first = line.find(':');
  if (first == std::string_view::npos) return;
  std::size_t second = line.find(':', first + 1);
  if (second == std::string_view::npos) return;
  std::string_view entry = line.substr(first + 1, second - first - 1);
  std::string_view text = line.substr(second + 1);
  if (entry != entry_) {
    // The first line of an entry is its heading.
    page_.Close("PRE");
    page_.Element("H2", text);
    page_.Open("PRE");
    entry_ = entry;
    return;
  }
  page_.Text(text);
  page_.Text("\n");
}

std::string Gopher_SearchPage(std::string_view url, bool phone_book) {
  std::string title = std::string(url) + " index";
  HtmlPage page(title);
  page.Element("H1", title);
  page.Open("ISINDEX");
  if (phone_book) {
    page.Text(
        "\nThis is a searchable index of a CSO database.\n Please enter keywords to search for. "
        "The keywords that you enter will allow you to search on a person's name in the "
        "database.\n");
  } else {
    page.Text("\nThis is a searchable Gopher index. Please enter keywords to search for.\n");
  }
  return page.Finish();
}

}  // namespace kv
