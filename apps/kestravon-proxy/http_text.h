// Small pieces of HTTP text handling shared by the request and response sides of
// the proxy server.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::proxy {

bool EqualNoCase(std::string_view a, std::string_view b);
// Without spaces and tabs around it (and a line's trailing CR).
std::string_view Trim(std::string_view s);
// Just past the empty line that ends a head ("\r\n\r\n" or "\n\n"), searching from
// `from`; npos when the head is not complete.
std::size_t HeadEnd(std::string_view s, std::size_t from = 0);
// The lines of a head, each without its CR LF or LF; empty lines are kept.
std::vector<std::string_view> SplitLines(std::string_view head);
// A number in decimal, the same in every locale.
std::string Decimal(std::uint64_t value);

}  // namespace kv::proxy
