// Reading response headers; see http_headers.h.
#include "protocols/http_headers.h"

namespace kv {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Bytes compare as unsigned: Shift-JIS and Latin-1 bytes are word bytes.
unsigned char U(char c) {
  return static_cast<unsigned char>(c);
}

void SkipBlanks(std::string_view s, std::size_t& i) {
  while (i < s.size() && IsBlank(s[i]))
    ++i;
}

std::string_view TrimBlanksRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

// The parameters from `i` to the end of `value`; `separator` is the "," or ";" that
// came before the first one, if any.
void ReadParams(std::string_view value, std::size_t i, std::string_view separator,
                HttpHeader& header) {
  for (;;) {
    SkipBlanks(value, i);
    if (i >= value.size()) return;
    HttpParam& p = header.params.emplace_back();
    p.separator = Http_Text(separator);
    std::size_t name_end = value.find_first_of("=,;", i);
    if (name_end == std::string_view::npos) name_end = value.size();
    p.name = Http_Text(TrimBlanksRight(value.substr(i, name_end - i)));
    i = name_end;
    if (i < value.size() && value[i] == '=') {
      ++i;
      SkipBlanks(value, i);
      if (i < value.size() && value[i] == '"') {
        std::size_t close = value.find('"', i + 1);
        if (close == std::string_view::npos) close = value.size();
        p.value = Http_Text(value.substr(i + 1, close - i - 1));
        i = close + 1;
        SkipBlanks(value, i);
        // Anything else before the next separator belongs to no parameter.
        i = std::min(value.find_first_of(",;", std::min(i, value.size())), value.size());
      } else {
        std::size_t end = value.find_first_of(",;", i);
        if (end == std::string_view::npos) end = value.size();
        p.value = Http_Text(TrimBlanksRight(value.substr(i, end - i)));
        i = end;
      }
    }
    if (i >= value.size()) return;
    separator = value.substr(i, 1);
    ++i;
  }
}

}  // namespace

void Http_SplitValue(std::string_view value, HttpHeader& header) {
  header.value.reset();
  header.params.clear();
  std::size_t i = 0;
  SkipBlanks(value, i);
  if (i == value.size()) {
    // Nothing but white space (or nothing): kept as it is.
    header.value = Http_Text(value);
    return;
  }
  std::size_t start = i;
  std::size_t end = value.find_first_of(",; \t=", start);
  if (end == std::string_view::npos) {
    header.value = std::string(value.substr(start));
    return;
  }
  if (value[end] == '=') {
    // "realm=x, ...": the whole value is parameters.
    ReadParams(value, start, {}, header);
    return;
  }
  header.value = std::string(value.substr(start, end - start));
  std::string_view separator;
  if (value[end] == ',' || value[end] == ';') separator = value.substr(end, 1);
  ReadParams(value, end + 1, separator, header);
}

HeaderLine Http_ParseHeaderLine(std::string_view line) {
  HeaderLine out;
  if (line.find(':') == std::string_view::npos) {
    out.kind = HeaderLineKind::kNoColon;
    return out;
  }
  std::size_t i = 0;
  while (i < line.size() && U(line[i]) < U('!'))
    ++i;
  std::string name;
  if (i < line.size() && line[i] == '"') {
    for (++i; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      name += line[i];
    }
    if (i < line.size()) ++i;  // the closing quote
  } else {
    while (i < line.size() && U(line[i]) > U(' ') && line[i] != ':')
      name += line[i++];
  }
  if (name.empty()) {
    out.kind = HeaderLineKind::kEmptyName;
    return out;
  }
  // "Name: v", "Name:v", and "Name : v" all have the value v.
  std::size_t after = i;
  SkipBlanks(line, after);
  if (after < line.size() && line[after] == ':') {
    i = after + 1;
  } else if (i < line.size()) {
    ++i;  // the byte that ended the name
  }
  std::string_view value = line.substr(std::min(i, line.size()));
  out.header.name = std::move(name);
  std::size_t first = 0;
  SkipBlanks(value, first);
  out.header.raw = Http_Text(TrimBlanksRight(value.substr(first)));
  Http_SplitValue(value, out.header);
  return out;
}

std::optional<HttpMessage> ParseHttpHeaders(InputChunk& head) {
  HttpMessage message;
  bool failed = false;
  for (;;) {
    std::optional<std::string> line = Chunk_ReadLine(head, true);
    if (!line || line->empty()) break;
    HeaderLine parsed = Http_ParseHeaderLine(*line);
    if (parsed.kind == HeaderLineKind::kEmptyName) failed = true;
    if (parsed.kind == HeaderLineKind::kHeader && !failed) {
      message.headers.push_back(std::move(parsed.header));
    }
  }
  if (failed) return std::nullopt;
  return message;
}

}  // namespace kv
