// The URL record of a load; see url_record.h.
#include "access/url_record.h"

#include "access/proxy.h"
#include "access/url.h"

namespace kv {

namespace {

std::optional<std::string> AnchorOf(std::string_view url) {
  auto anchor = Url_Anchor(url);
  if (!anchor) return std::nullopt;
  return std::string(*anchor);
}

}  // namespace

// The anchor is split off before storing, so `address` and `current` start equal and hold no '#';
// `first_anchor` is kept so that a later redirect can fall back to it.
std::unique_ptr<UrlRecord> UrlRecord_New(std::string_view url) {
  auto record = std::make_unique<UrlRecord>();
  record->address = Url_WithoutAnchor(url);
  record->current = record->address;
  record->first_anchor = AnchorOf(url);
  record->anchor = record->first_anchor;
  record->use_proxy = Url_UseProxy(url);
  return record;
}

void UrlRecord_SetCurrent(UrlRecord& record, std::string_view url) {
  record.current = Url_WithoutAnchor(url);
  record.anchor = AnchorOf(url);
  // E.g. "a#x" redirected to "b" still shows "x"; redirected to "b#y" it shows "y", while
  // `first_anchor` stays "x".
  if (!record.anchor) record.anchor = record.first_anchor;
  record.use_proxy = Url_UseProxy(url);
}

}  // namespace kv
