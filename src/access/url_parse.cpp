// Splitting, resolving and simplifying URLs; see url.h.
#include "access/url.h"

#include <vector>

#include "core/str.h"

namespace kv {

namespace {

constexpr auto npos = std::string_view::npos;

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Only ASCII letters fold; the port check and the scheme comparison go through this.
bool SchemeIs(const std::optional<std::string_view>& access, std::string_view name) {
  return access && Str_EqualNoCase(*access, name);
}

// Within the host just appended at `start`: the default port of the scheme goes, and a
// '.' that ends the host name before a port that stays goes too.
void TidyPort(std::string& out, std::size_t start, const std::optional<std::string_view>& access) {
  std::string_view host = std::string_view(out).substr(start);
  auto at = host.rfind('@');
  std::size_t name_start = at == npos ? 0 : at + 1;
  auto colon = Url_PortColon(host.substr(name_start));
  if (colon == npos) return;
  colon += name_start;
  std::string_view port = host.substr(colon);
  if ((SchemeIs(access, "http") && port == ":80") ||
      (SchemeIs(access, "gopher") && port == ":70")) {
    out.resize(start + colon);
    return;
  }
  if (colon > name_start && host[colon - 1] == '.') out.erase(start + colon - 1, 1);
}

// The path being simplified: the part already done (`done`) followed by the rest
// of the input from `next` on, read as one string without joining them, so that
// every segment is moved once and a long path costs its length, not its length
// times its segments.
struct PathCursor {
  std::string done;
  std::string_view input;
  std::size_t next = 0;

  std::size_t size() const { return done.size() + input.size() - next; }
  char at(std::size_t i) const {
    return i < done.size() ? done[i] : input[next + (i - done.size())];
  }
  // "/.." followed by '/' or the end, at i.
  bool DotDotAt(std::size_t i) const {
    return i + 2 < size() && at(i) == '/' && at(i + 1) == '.' && at(i + 2) == '.' &&
           (i + 3 == size() || at(i + 3) == '/');
  }
  // "/." followed by '/' or the end, at i.
  bool DotAt(std::size_t i) const {
    return i + 1 < size() && at(i) == '/' && at(i + 1) == '.' &&
           (i + 2 == size() || at(i + 2) == '/');
  }
  // Takes the next input byte as it is.
  void Keep() { done.push_back(input[next++]); }
};

// The dot segments of a path that begins at the root ("/a/../b", "/./c", "/../d"),
// as RFC 3986 5.2.4 removes them: ".." never climbs above the root. A query stays
// as it is. `path` is the text after the leading '/'.
std::string RootPathWithoutDots(std::string_view path) {
  std::size_t query = path.find('?');
  std::string_view segments = path.substr(0, query);
  std::vector<std::string_view> kept;
  bool ends_in_directory = false;
  std::size_t at = 0;
  while (at <= segments.size()) {
    std::size_t slash = segments.find('/', at);
    std::size_t end = slash == npos ? segments.size() : slash;
    std::string_view segment = segments.substr(at, end - at);
    bool last = slash == npos;
    if (segment == "..") {
      if (!kept.empty()) kept.pop_back();
      ends_in_directory = last;
    } else if (segment == ".") {
      ends_in_directory = last;
    } else {
      kept.push_back(segment);
      ends_in_directory = false;
    }
    if (last) break;
    at = slash + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '/';
    out += kept[i];
  }
  if (ends_in_directory && !kept.empty()) out += '/';
  if (query != npos) out += path.substr(query);
  return out;
}

}  // namespace

std::size_t Url_PortColon(std::string_view host) {
  std::size_t from = 0;
  if (host.starts_with('[')) {
    from = host.find(']');
    if (from == npos) return npos;
  }
  return host.find(':', from);
}

bool Url_IsScheme(std::string_view s) {
  if (s.empty() || !IsAsciiLetter(s[0])) return false;
  for (char c : s) {
    bool ok = IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::string_view Url_WithoutAnchor(std::string_view url) {
  return url.substr(0, url.find('#'));
}

std::optional<std::string_view> Url_Anchor(std::string_view url) {
  auto hash = url.find('#');
  if (hash == npos) return std::nullopt;
  std::string_view anchor = url.substr(hash + 1);
  return anchor.substr(0, anchor.find('#'));
}

UrlParts Url_Split(std::string_view url) {
  UrlParts parts;
  parts.anchor = Url_Anchor(url);
  std::string_view rest = Url_WithoutAnchor(url);

  // The scheme is the text before the first colon when it has a scheme's form; the
  // rest then begins after the last colon before the first '/' or '?'.
  std::string_view head = rest.substr(0, rest.find_first_of("/?"));
  auto colon = head.find(':');
  if (colon != npos && Url_IsScheme(head.substr(0, colon))) {
    parts.access = rest.substr(0, colon);
    rest = rest.substr(head.rfind(':') + 1);
  }

  if (rest.starts_with("//")) {
    std::string_view authority = rest.substr(2);
    auto slash = authority.find('/');
    parts.host = authority.substr(0, slash);
    if (slash != npos) parts.absolute = authority.substr(slash + 1);
  } else if (rest.starts_with('/')) {
    parts.absolute = rest.substr(1);
  } else if (!rest.empty()) {
    parts.relative = rest;
  }
  return parts;
}

std::string Url_Resolve(std::string_view url_in, std::string_view base_in, int flags) {
  UrlParts url = Url_Split(url_in);
  UrlParts base = Url_Split(base_in);
  const bool punct = flags & URL_PUNCT;
  std::string out;

  auto access = url.access ? url.access : base.access;
  if ((flags & URL_ACCESS) && access) {
    out += *access;
    if (punct) out += ':';
  }
  if (url.access && base.access && !Str_EqualNoCase(*url.access, *base.access)) {
    base.host = base.absolute = base.relative = std::nullopt;
  }
  // The base's anchor belongs to the base document; a URL resolved against it names
  // its own (or none).
  base.anchor = std::nullopt;

  bool host_with_punct = false;
  if ((flags & URL_HOST) && (url.host || base.host)) {
    if (punct) out += "//";
    std::size_t start = out.size();
    out += url.host ? *url.host : *base.host;
    TidyPort(out, start, access);
    host_with_punct = punct;
  }
  if (url.host && base.host && *url.host != *base.host) {
    base.absolute = base.relative = std::nullopt;
  }

  if (flags & URL_PATH) {
    if (url.absolute) {
      if (punct) out += '/';
      out += RootPathWithoutDots(*url.absolute);
    } else if (base.absolute) {
      if (punct) out += '/';
      out += *base.absolute;
      if (url.relative) {
        std::string_view before_query = std::string_view(out).substr(0, out.find('?'));
        if (url.relative->starts_with('?')) {
          // Only the base's query is replaced; its path stays.
          out.resize(before_query.size());
        } else {
          auto slash = before_query.rfind('/');
          out.resize(slash == npos ? 0 : slash + 1);
        }
        out += *url.relative;
        Url_Simplify(out);
      }
    } else if (url.relative) {
      if (host_with_punct && !out.ends_with('/')) out += '/';
      out += *url.relative;
    } else {
      out += base.relative ? *base.relative : "/";
    }
  }

  if ((flags & URL_ANCHOR) && url.anchor) {
    if (punct) out += '#';
    out += *url.anchor;
  }
  return out;
}

void Url_Simplify(std::string& whole) {
  // A query is data for the server: its "/../" is not a path segment.
  const auto query = whole.find('?');
  // Both kinds of dot segment begin with "/.": most paths have none and stay as
  // they are.
  if (std::string_view(whole).substr(0, query).find("/.") == npos) return;
  const std::string tail = query == npos ? std::string() : whole.substr(query);
  const std::string path = whole.substr(0, query);

  // The scan looks at position i == done.size() of the path as it stands after the
  // changes so far; what lies before i is in `done`, the rest still in the input.
  PathCursor p{{}, path, 0};
  p.done.reserve(path.size());
  while (p.next < path.size() && (path[p.next] == '/' || path[p.next] == '.'))
    p.Keep();
  while (p.next < path.size()) {
    const std::size_t i = p.done.size();
    if (p.DotDotAt(i)) {
      const auto j = i == 0 ? npos : p.done.rfind('/');
      if (j != npos && j >= 1 && p.done[j - 1] == '/') {
        // Right after the "//" that begins a host: ".." cannot climb above the
        // root, so it goes.
        p.next += 3;
        continue;
      }
      // Kept: ".." with no segment before it, or after another "..", in a
      // relative reference that has no base to go above.
      if (j == npos || p.DotDotAt(j)) {
        p.Keep();
        continue;
      }
      // The segment before and "/.." go; the scan goes on where the segment began.
      p.done.resize(j);
      p.next += 3;
      if (p.size() == 0) p.done.push_back('/');
    } else if (p.DotAt(i)) {
      // The byte that moves into position i is not looked at again, so the second
      // of two "/." in a row stays.
      p.next += 2;
      if (p.next < path.size()) p.Keep();
    } else {
      p.Keep();
    }
  }
  whole = p.done + tail;
}

}  // namespace kv
