// Reading the header block of an HTTP response into an HttpMessage: each line is
// split into a name and a value, and the value into its first token and the
// parameters after it ("text/html; charset=x", "Basic realm=x").
#pragma once

#include <optional>
#include <string_view>

#include "access/input_chunk.h"
#include "protocols/http_message.h"

namespace kv {

enum class HeaderLineKind {
  kHeader,
  kNoColon,    // not a header line: skipped
  kEmptyName,  // fails the whole block
};
struct HeaderLine {
  HeaderLineKind kind = HeaderLineKind::kHeader;
  HttpHeader header;
};

// One header line ("Name: value", continuation lines already joined). The name is
// the first word of the line (bytes below '!' before it skipped), which ends at ':'
// or white space; a name in double quotes runs to the closing quote, a backslash
// keeping the byte after it. The value is what follows the ':'.
HeaderLine Http_ParseHeaderLine(std::string_view line);

// Splits a field value into the header's value token and parameters.
void Http_SplitValue(std::string_view value, HttpHeader& header);

// Reads header lines from the chain up to the empty line that ends the block (or
// the end of the data); the body's first bytes are left unread in the chain. A line
// without ':' is skipped; a line with an empty name fails the whole block
// (nullopt), which is still read to its end.
std::optional<HttpMessage> ParseHttpHeaders(InputChunk& head);

}  // namespace kv
