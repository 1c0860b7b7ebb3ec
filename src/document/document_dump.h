// A document as text, one line per element in chain order, for tests and golden
// files (a person reads the differences):
//
//   TEXT H1 bold,fixed "Title" link="http://a/b" name="top" visited
//   IMAGE Normal "(Image)" align=bottom ismap usemap image map
//   VSPACE Normal space=1
//
// The type without its EL_ prefix, the style name, the format bits, then what the
// element has: its text, link and name in double quotes (bytes outside printable
// ASCII, '"' and '\' as \xNN; a text longer than 200 bytes shortened to its
// first 60 and last 20 bytes with its length), the link flags, an image's or a
// control's alignment, a form's method, and whether it holds image, map and
// control records.
#pragma once

#include <string>
#include <string_view>

#include "document/element.h"

namespace kv {

class Document;

std::string Document_Dump(const Document& document);

// The parts the dump is made of, for other dumps of documents (layout's): the
// type's name without its EL_ prefix (null for an unknown code), and bytes in
// double quotes, escaped and shortened as above.
const char* Element_TypeName(ElementType type);
void Dump_AppendQuoted(std::string& out, std::string_view bytes);

}  // namespace kv
