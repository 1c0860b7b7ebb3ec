// The promises of the text export, checked on what it writes: no line longer than
// 72 bytes (73 when the last is a space), no line ending inside a double-byte
// character, and no line begun by wrapping that starts with a character that may
// not begin a line. Each check answers with the offending line, or empty.
#pragma once

#include <string>

#include "document/text_writer.h"

namespace kv {
class Document;
}

namespace kv::test {

// The writer after writing the whole document in chain order.
TextWriter WriteDocument(const Document& document);

std::string LongLine(const std::string& text);
std::string LineEndingInsidePair(const std::string& text);
std::string WrappedLineWithBadStart(const TextWriter& writer);

}  // namespace kv::test
