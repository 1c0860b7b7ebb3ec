// UrlRecord: the URL one load works on. It keeps the address first asked for, the
// address actually fetched (changed by redirects), the anchor asked for and the
// anchor to show, and whether the load goes through the proxy.
//
// The anchor begins at the first '#', as it does for Url_Split and Url_Resolve: the
// addresses never hold a '#', so no fragment is ever sent to a server.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

struct UrlRecord {
  bool use_proxy = false;
  std::string address;  // as first asked for, without its anchor
  std::string current;  // what is fetched: the address, or where a redirect led
  std::optional<std::string> first_anchor;
  std::optional<std::string> anchor;  // what to show once the document is displayed
};

std::unique_ptr<UrlRecord> UrlRecord_New(std::string_view url);
// A redirect or a rewritten address. A new URL without an anchor keeps the anchor
// first asked for.
void UrlRecord_SetCurrent(UrlRecord& record, std::string_view url);

}  // namespace kv
