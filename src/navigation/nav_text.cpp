// Cleaning and escaping titles and URLs; see nav_text.h.
#include "navigation/nav_text.h"

#include <cstdio>

#include "core/dbcs.h"

namespace kv {

namespace {

bool IsAsciiSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsTrailByte(unsigned char c) {
  return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// A lead byte with a valid second byte after it: the pair passes as it is.
bool IsWholePair(std::string_view s, std::size_t i) {
  return i + 1 < s.size() && IsTrailByte(static_cast<unsigned char>(s[i + 1]));
}

void AppendReference(std::string& out, unsigned char c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "&#%u;", static_cast<unsigned>(c));
  out += buffer;
}

// The escaping both share; `lone_lead` writes a lead byte without its partner.
template <typename LoneLead>
std::string Escape(std::string_view text, LoneLead lone_lead) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (Dbcs_IsLead(text[i])) {
      if (IsWholePair(text, i)) {
        out.append(text.substr(i, 2));
        ++i;
      } else {
        lone_lead(out, c);
      }
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (c < 0x20) {
          AppendReference(out, c);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out;
}

}  // namespace

bool Nav_IsBlank(std::string_view title) {
  return title.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string Nav_CleanTitle(std::string_view title, std::string_view url) {
  std::size_t start = 0;
  while (start < title.size() && IsAsciiSpace(static_cast<unsigned char>(title[start])))
    ++start;
  std::string clean(title.substr(start));
  if (clean.empty()) clean.assign(url);
  // The file reader turns these into spaces; so the kept title reads back the same.
  for (char& c : clean) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  clean.resize(Dbcs_FitLength(clean, kNavTitleMax));
  return clean;
}

std::string Nav_EscapeText(std::string_view text) {
  return Escape(text, [](std::string& out, unsigned char) { out.push_back('?'); });
}

std::string Nav_EscapeUrl(std::string_view url) {
  return Escape(url, [](std::string& out, unsigned char c) {
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, "%%%02X", static_cast<unsigned>(c));
    out += buffer;
  });
}

}  // namespace kv
