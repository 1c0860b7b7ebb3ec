// What a link in the document view stands for: the address a click goes to and
// the status text shown while the pointer is over it.
//
// Link targets are taken whole (an address cut short is another address), a
// server-side map's click point goes before the "#fragment" and is never
// negative, and the status text never shows a password.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document/document.h"
#include "layout/view_hit.h"

namespace kv {

// `link` resolved against the document's URL, whole however long it is.
std::string View_ResolveLink(std::string_view link, std::string_view base);

// `target` with "?x,y" of the point in the picture put before any "#fragment".
std::string View_ServerMapTarget(std::string_view target, ViewPoint in_image);

enum class LinkClick {
  kLoad,        // load `address`
  kNeedsImage,  // a map whose picture has not arrived: say it must load first
  kNothing,     // a client-side map point with no area, or no link at all
};
struct LinkTarget {
  LinkClick action = LinkClick::kNothing;
  std::string address;  // absolute
};

// What a click on link element `element` at document point `point` does.
LinkTarget View_LinkTarget(const Document& document, int element, ViewPoint point);

// The status text for the pointer over link element `element` ("Link: " and the
// address with its password masked; "Link: (Image map)" for a map whose picture
// has not arrived, "(No Link)" for a map point without an area); engine bytes in
// the dialog language.
std::string View_HoverText(const Document& document, int element, ViewPoint point);

}  // namespace kv
