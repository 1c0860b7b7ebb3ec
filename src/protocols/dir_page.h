// The generated page of a directory listing (the FTP client's listings): a title
// and a heading naming the directory, an "Up to" link to the directory above, and
// one link per entry.
#pragma once

#include <string_view>

#include "protocols/html_page.h"

namespace kv {

// A page titled "<name> directory" with the heading "<name>" ("Welcome" for the
// root), then, below the root, the "Up to" link.
HtmlPage DirPage_Begin(std::string_view url);
// A link to `name` (as the server gave it) in the directory at `directory_url`.
void DirPage_Entry(HtmlPage& page, std::string_view directory_url, std::string_view name);

}  // namespace kv
