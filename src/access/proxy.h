// The proxy decision: which URLs are fetched through the proxy server. It reads the
// proxy URL and the no-proxy list of the preferences.
#pragma once

#include <string_view>

namespace kv {

// True when a proxy is set, the scheme is "http", "ftp" or "gopher" (any case) and
// the no-proxy list does not exempt the URL.
bool Url_UseProxy(std::string_view url);
// True when an entry of the no-proxy list matches the URL's host and port. Entries
// are separated by commas or white space; each is a host-name suffix (compared
// without regard to case), optionally with ":port". An empty name matches every
// host; an entry without a port matches every port.
bool Url_NoProxy(std::string_view url);

}  // namespace kv
