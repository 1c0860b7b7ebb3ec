// The generated page of a directory listing (the FTP client's listings): a title
// and a heading naming the directory, an "Up to" link to the directory above, and
// one link per entry, written into any structured target (the HTML document
// builder, usually) as the lexer would report them.
#pragma once

#include <string_view>

#include "document/structured_stream.h"

namespace kv {

// Title "<name> directory" and heading "<name>" ("Welcome" for the root), then,
// below the root, the "Up to" link.
void DirPage_Begin(StructuredStream* target, std::string_view url);
// A link to `name` (as the server gave it) in the directory at `directory_url`.
void DirPage_Entry(StructuredStream* target, std::string_view directory_url, std::string_view name);

}  // namespace kv
