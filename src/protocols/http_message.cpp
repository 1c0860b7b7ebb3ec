// HTTP message records and the request text; see http_message.h.
#include "protocols/http_message.h"

#include "core/str.h"

namespace kv {

namespace {

bool BreaksLine(std::string_view text) {
  // The explicit length of 3 keeps the NUL in the set; a plain literal would end before it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool BreaksLine(const std::optional<std::string>& text) {
  // A missing text never breaks the line.
  return text && BreaksLine(std::string_view(*text));
}

// Appends the parameters as the serialiser writes them; false when a part would
// break the line. `follows` says whether something (the value token or an earlier
// parameter) stands before the first one.
bool AppendParams(std::string& out, const std::vector<HttpParam>& params, bool follows) {
  // Example: value "text/html" and the parameter {";", "charset", "x"} give "text/html;
  // charset=x". With no value token, the first parameter gets no separator or space, so "realm=x"
  // is written. Children are written right after their parent, each with its separator and a
  // space.
  for (const HttpParam& p : params) {
    if (BreaksLine(p.separator) || BreaksLine(p.name) || BreaksLine(p.value)) return false;
    if (follows) {
      if (p.separator) out += *p.separator;
      out += ' ';
    }
    if (p.name) out += *p.name;
    if (p.name && p.value) out += '=';
    if (p.value) out += *p.value;
    follows = true;
    if (!AppendParams(out, p.children, true)) return false;
  }
  return true;
}

}  // namespace

// Empty texts become none, so the serialiser writes nothing for them.
std::optional<std::string> Http_Text(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

HttpHeader* Http_FindHeader(HttpMessage& message, std::string_view name) {
  for (HttpHeader& h : message.headers) {
    if (Str_EqualNoCase(h.name, name)) return &h;
  }
  return nullptr;
}

const HttpHeader* Http_FindHeader(const HttpMessage& message, std::string_view name) {
  // The search does not change the message, so the const_cast only reuses the mutable overload.
  return Http_FindHeader(const_cast<HttpMessage&>(message), name);
}

HttpHeader& Http_AppendHeader(HttpMessage& message, std::string_view name, std::string_view value) {
  HttpHeader& h = message.headers.emplace_back();
  h.name = name;
  h.value = Http_Text(value);
  return h;
}

HttpParam& Http_AppendParam(HttpHeader& header, std::string_view separator, std::string_view name,
                            std::string_view value) {
  HttpParam& p = header.params.emplace_back();
  p.separator = Http_Text(separator);
  p.name = Http_Text(name);
  p.value = Http_Text(value);
  return p;
}

std::optional<std::string> SerializeHttpMessage(const HttpMessage& message) {
  if (BreaksLine(std::string_view(message.method)) || BreaksLine(std::string_view(message.uri)) ||
      BreaksLine(std::string_view(message.version))) {
    return std::nullopt;
  }
  std::string out;
  std::size_t body = message.body ? message.body->size() : 0;
  // 8192 bytes are reserved on top of the body for the request line and the headers.
  out.reserve(8192 + body);
  out += message.method;
  out += ' ';
  out += message.uri;
  out += ' ';
  out += message.version;
  out += "\r\n";
  for (const HttpHeader& h : message.headers) {
    if (BreaksLine(std::string_view(h.name)) || BreaksLine(h.value)) return std::nullopt;
    out += h.name;
    out += ": ";
    // A header with no value token and no parameters is written as "name: ".
    if (h.value) out += *h.value;
    if (!AppendParams(out, h.params, h.value.has_value())) return std::nullopt;
    out += "\r\n";
  }
  out += "\r\n";
  if (message.body) out += *message.body;
  return out;
}

}  // namespace kv
