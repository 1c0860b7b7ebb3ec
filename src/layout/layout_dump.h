// A laid-out document as text, for golden files: one line per line record, then
// the elements of that line, each with its rectangle and baseline:
//
//   line 0 y=20..32
//     TEXT 10,20..70,32 b=30 "aaa bbb"
//     BREAK
//
// Pieces of a split run that stand side by side on one line are shown joined,
// so a document reads the same however often it was cut at other widths.
// Markers that take no room show only their type.
#pragma once

#include <string>

namespace kv {

class Document;

std::string Layout_Dump(const Document& document);

}  // namespace kv
