// Fuzz target: the HTTP client's readers of what a server sends, on arbitrary bytes.
//
// The input is read as a response (status line, header block) from one chunk and
// again from chunks of sizes taken from the input; both readings must agree. Every
// header read is written out again: a header made from received text either
// serialises without a line break in it or is refused. The input is also used as a
// URL for the request builder, whose request line and Referer must never carry a
// control byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "access/chunk_chain.h"
#include "protocols/http_headers.h"
#include "protocols/http_request.h"
#include "protocols/http_status.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

struct Reading {
  std::optional<std::string> status_line;
  std::optional<kv::HttpMessage> headers;
  std::string rest;
};

Reading Read(std::unique_ptr<kv::InputChunk> chain) {
  Reading r;
  r.status_line = kv::Chunk_ReadStatusLine(*chain);
  if (r.status_line) kv::Http_StatusOf(*r.status_line);
  r.headers = kv::ParseHttpHeaders(*chain);
  r.rest = kv::test::Rest(*chain);
  return r;
}

std::string Render(const std::optional<kv::HttpMessage>& m) {
  if (!m) return "(failed)";
  std::string out;
  for (const kv::HttpHeader& h : m->headers) {
    out += h.name + "\n" + h.value.value_or("-") + "\n" + h.raw.value_or("-") + "\n";
    for (const kv::HttpParam& p : h.params)
      out += p.separator.value_or("") + p.name.value_or("-") + "=" + p.value.value_or("-") + "\n";
  }
  return out;
}

// Every CR is followed by LF and every LF follows a CR; no NUL.
bool LineEndsArePairs(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\0') return false;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

bool Clean(std::string_view line) {
  for (char c : line) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  // Chunk sizes from the first bytes; the chunks themselves hold the whole input.
  std::vector<std::string> pieces;
  std::size_t at = 0;
  for (std::size_t i = 0; at < text.size(); ++i) {
    std::size_t n = 1 + (i < text.size() ? static_cast<unsigned char>(text[i]) % 97 : 97);
    pieces.emplace_back(text.substr(at, n));
    at += n;
  }
  Reading whole = Read(kv::test::MakeChain({std::string(text.substr(0, kv::kChunkSize))}));
  if (text.size() <= kv::kChunkSize) {
    Reading split = Read(kv::test::MakeChain(pieces));
    Check(whole.status_line == split.status_line);
    Check(Render(whole.headers) == Render(split.headers));
    Check(whole.rest == split.rest);
  }

  if (whole.headers) {
    kv::HttpMessage request;
    request.method = "GET";
    request.uri = "/";
    request.version = "HTTP/1.0";
    request.headers = whole.headers->headers;
    std::optional<std::string> out = kv::SerializeHttpMessage(request);
    if (out) Check(LineEndsArePairs(*out));
  }

  kv::HttpRequestInput input;
  input.url = text;
  input.referer = text;
  input.via_proxy = size % 2 == 0;
  if (std::optional<kv::HttpMessage> m = kv::BuildHttpRequest(input)) {
    Check(Clean(m->uri));
    if (const kv::HttpHeader* referer = kv::Http_FindHeader(*m, "Referer")) {
      Check(referer->value && Clean(*referer->value));
    }
  }
  return 0;
}
