// Fuzz target: arbitrary bytes as the browser's request and as the origin
// server's answer, in pieces whose size the input chooses. Nothing may crash, and
// what the assembler accepts must make an upstream request.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "http_request.h"
#include "response_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t piece = data[0] % 13 + 1;
  std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);

  kv::proxy::RequestAssembler request;
  kv::proxy::ResponseFilter response((data[0] & 0x80) != 0);
  std::string out;
  for (std::size_t at = 0; at < in.size(); at += piece) {
    std::string_view part = in.substr(at, piece);
    request.Feed(part);
    response.Feed(part, out);
  }
  response.Finish(out);
  if (request.state() == kv::proxy::RequestAssembler::State::kComplete &&
      kv::proxy::BuildUpstreamRequest(request.request()).find(" HTTP/1.0\r\n") ==
          std::string::npos) {
    __builtin_trap();
  }
  kv::proxy::ParseTargetUrl(in);
  return 0;
}
