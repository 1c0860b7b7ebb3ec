// The pages the proxy server writes; see html_page.h.
#include "protocols/html_page.h"

namespace kv {

namespace {

constexpr char kEsc = '\x1b';

// The bytes that could change the markup or begin a JIS run.
bool IsSpecial(char c) {
  return c == '&' || c == '<' || c == '>' || c == '"' || c == kEsc;
}

}  // namespace

HtmlPage::HtmlPage(std::string_view title) {
  html_ = "<HTML><HEAD>";
  if (!title.empty()) {
    html_ += "<TITLE>";
    Escaped(title, false);
    html_ += "</TITLE>";
  }
  html_ += "</HEAD>\n<BODY>\n";
}

void HtmlPage::Open(std::string_view tag) {
  html_ += '<';
  html_ += tag;
  html_ += '>';
}

void HtmlPage::Close(std::string_view tag) {
  html_ += "</";
  html_ += tag;
  html_ += '>';
}

void HtmlPage::Element(std::string_view tag, std::string_view text) {
  Open(tag);
  Escaped(text, false);
  Close(tag);
}

void HtmlPage::Text(std::string_view text) {
  Escaped(text, false);
}

void HtmlPage::Link(std::string_view href, std::string_view text, std::string_view title,
                    bool with_empty_name) {
  html_ += "<A HREF=\"";
  Escaped(href, true);
  html_ += '"';
  if (with_empty_name) html_ += " NAME=\"\"";
  if (!title.empty()) {
    html_ += " TITLE=\"";
    Escaped(title, true);
    html_ += '"';
  }
  html_ += '>';
  Escaped(text, false);
  html_ += "</A>";
}

std::string HtmlPage::Take() {
  std::string part = std::move(html_);
  html_.clear();
  return part;
}

std::string HtmlPage::Finish() {
  html_ += "</BODY></HTML>\n";
  return std::move(html_);
}

void HtmlPage::Escaped(std::string_view text, bool attribute) {
  // Inside a JIS two-byte run ("ESC $ @" or "ESC $ B" up to "ESC ( x") the bytes
  // are halves of characters, never markup.
  bool two_byte = false;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!two_byte) {
      // Runs of ordinary bytes go out whole.
      std::size_t next = i;
      while (next < text.size() && !IsSpecial(text[next]))
        ++next;
      html_.append(text.substr(i, next - i));
      i = next;
      if (i == text.size()) break;
    }
    char c = text[i];
    if (c == kEsc && i + 2 < text.size()) {
      if (text[i + 1] == '$' && (text[i + 2] == '@' || text[i + 2] == 'B')) two_byte = true;
      if (text[i + 1] == '(') two_byte = false;
    }
    ++i;
    if (two_byte && c != kEsc) {
      // A line end ends a run the server forgot to close.
      if (c == '\n' || c == '\r') {
        html_ += "\x1b(B";
        two_byte = false;
      }
      html_ += c;
      continue;
    }
    switch (c) {
      case '&':
        html_ += "&amp;";
        break;
      case '<':
        html_ += "&lt;";
        break;
      case '>':
        html_ += "&gt;";
        break;
      case '"':
        html_ += attribute ? "&quot;" : "\"";
        break;
      default:
        html_ += c;
    }
  }
  if (two_byte) html_ += "\x1b(B";
}

}  // namespace kv
