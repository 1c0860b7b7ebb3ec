// Link targets and hover texts; see view_link.h.
#include "layout/view_link.h"

#include <charconv>

#include "access/url.h"
#include "core/preferences.h"
#include "document/image_hooks.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

// A text in the dialog language (engine bytes).
std::string Text(std::string_view english, std::string_view japanese_utf8) {
  // English is copied as it is; the Japanese text is converted by platform::Sjis only when the
  // use_japanese_dlgmsg preference is on.
  return Prefs().use_japanese_dlgmsg ? platform::Sjis(japanese_utf8) : std::string(english);
}

// True when the element has no image record, the record reports Missing, or it has no pixels yet;
// both kinds of map answer kNeedsImage in that case.
bool PictureMissing(const Document& d, const Element& e) {
  const ImageRecord* image = Document_ImageOf(d, e);
  return !image || image->Missing() || !image->Pixels();
}

}  // namespace

std::string View_ResolveLink(std::string_view link, std::string_view base) {
  // The resolver keeps every byte: a link is never cut into another address.
  return Url_Resolve(link, base, URL_ALL);
}

// Cuts at the first '#', appends "?x,y" and then puts the fragment back, so "h/map#top" with point
// (12, -3) gives "h/map?12,0#top". A 32-byte buffer holds any int, so the to_chars error is never
// set.
std::string View_ServerMapTarget(std::string_view target, ViewPoint p) {
  const std::size_t hash = target.find('#');
  std::string out(target.substr(0, hash));
  char buffer[32];
  auto append_number = [&](int n) {
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, n < 0 ? 0 : n);
    (void)error;
    out.append(buffer, end);
  };
  out += '?';
  append_number(p.x);
  out += ',';
  append_number(p.y);
  if (hash != std::string_view::npos) out.append(target.substr(hash));
  return out;
}

// An out-of-range element gives the default target, kNothing with no address; a client-side map
// gives kNothing once its picture is there.
LinkTarget View_LinkTarget(const Document& d, int element, ViewPoint point) {
  if (element < 0 || static_cast<std::size_t>(element) >= d.elements.size()) return {};
  const Element& e = d.elements[static_cast<std::size_t>(element)];
  if (e.link_flags & LINK_CLIENT_MAP) {
    // The areas of client-side maps come with the image-map subsystem; until
    // then a loaded map has no area anywhere.
    if (PictureMissing(d, e)) return {LinkClick::kNeedsImage, {}};
    return {};
  }
  const std::string_view link = Document_Link(d, e);
  // With no link and no server map there is nothing to load. A server map with an empty link still
  // resolves it against the document URL.
  if (link.empty() && !(e.link_flags & LINK_SERVER_MAP)) return {};
  // The address is resolved before the click point is added, so "?x,y" is appended to the absolute
  // address. The point is measured inside the picture's border by View_PointInImage.
  std::string address = View_ResolveLink(link, d.url);
  if (e.link_flags & LINK_SERVER_MAP) {
    if (PictureMissing(d, e)) return {LinkClick::kNeedsImage, {}};
    address = View_ServerMapTarget(address, View_PointInImage(d, e, point));
  }
  return {LinkClick::kLoad, std::move(address)};
}

std::string View_HoverText(const Document& d, int element, ViewPoint point) {
  if (element < 0 || static_cast<std::size_t>(element) >= d.elements.size()) return {};
  const Element& e = d.elements[static_cast<std::size_t>(element)];
  if (e.link_flags & LINK_CLIENT_MAP) {
    // The missing-picture check comes first, so a map whose picture has not arrived says it is a
    // map rather than that it has no link.
    if (PictureMissing(d, e)) return Text("Link: (Image map)", "リンク:(イメージマップ)");
    return Text("(No Link)", "(リンクはありません)");
  }
  (void)point;
  std::string text = Text("Link: ", "リンク:");
  // The address is resolved the same way as for a click, so the hover text names the target that a
  // click would load.
  text += Url_ForDisplay(View_ResolveLink(Document_Link(d, e), d.url));
  return text;
}

}  // namespace kv
