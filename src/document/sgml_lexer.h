// The SGML lexer: turns the bytes of an HTML document into calls on a structured
// target (start of an element with its attributes, end of an element, characters,
// character entities), knowing the vocabulary only through a TagTable. It builds
// no tree; it keeps only the stack of open elements, so that an end tag closes the
// elements opened inside it.
//
// Every input byte first passes the Japanese converter (document/jconv.h), so the
// lexer reads Shift-JIS whatever the document's code; the code detected is kept in
// the target's record. The lexer is fed bytes (put), and ended with finish or
// abort, which also end the target; state carries across calls, so a tag, comment
// or reference may be split anywhere. Text, comments and skipped markup are
// found in bulk and given to the target as runs (put_block). Tag_Attribute and
// Code_Conversion are taken from Prefs() when the lexer is made (nbsp where a
// reference is shifted); progress goes through the status seam once per call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "document/structured_stream.h"
#include "document/tag_table.h"

namespace kv {

struct BrowserWindow;

// The lexer's states, by number.
enum class LexState : std::uint8_t {
  LEX_TEXT = 0,
  LEX_LITERAL = 1,        // after "<" inside LISTING, PLAINTEXT or XMP
  LEX_TAG = 2,            // reading a tag name
  LEX_TAG_GAP = 3,        // between attributes
  LEX_ATTR = 4,           // reading an attribute name
  LEX_ATTR_GAP = 5,       // after an attribute name
  LEX_EQUALS = 6,         // after "="
  LEX_VALUE = 7,          // an unquoted value
  LEX_ENTITY_OPEN = 8,    // after "&" in text
  LEX_CHARREF = 9,        // after "&#" in text
  LEX_SQUOTED = 10,       // a value in single quotes
  LEX_DQUOTED = 11,       // a value in double quotes
  LEX_VALUE_ENTITY = 12,  // a reference inside a value
  LEX_END_TAG = 13,       // after "</"
  LEX_ENTITY = 14,        // a named reference in text
  LEX_JUNK_TAG = 15,      // skipping to ">"
  LEX_DECL = 16,          // after "<!"
  LEX_DECL_DASH = 17,     // after "<!-"
  LEX_COMMENT = 18,
  LEX_COMMENT_DASH = 19,
  LEX_COMMENT_END = 20,  // after "--" in a comment
  // The content of SCRIPT and STYLE, skipped up to the element's own end tag.
  LEX_RAW_TAG = 21,   // the rest of the start tag
  LEX_RAW_TEXT = 22,  // the content
  LEX_RAW_END = 23,   // after "<" in the content
};

struct SgmlParser;
struct SgmlParserDeleter {
  void operator()(SgmlParser* parser) const;
};
using SgmlParserPtr = std::unique_ptr<SgmlParser, SgmlParserDeleter>;

// A lexer feeding `target` (which it does not own until finish or abort hands it
// its end). `expected_length` is the length of the load, 0 when unknown; when it
// is known the window's progress range is set to it. Returns null when memory
// runs out, after reporting it.
SgmlParserPtr SGML_Create(BrowserWindow* window, const TagTable& table, StructuredStream* target,
                          std::int64_t expected_length);

// How long an attribute value may be (kMaxLinkLength unless set); a longer one is
// dropped, never cut. A reader of the program's own files sets more, since a URL
// there may be of any length.
void SGML_SetValueLimit(SgmlParser& parser, std::size_t limit);
// The charset the document is labelled with (the HTTP Content-Type's), before the
// first byte; a byte-order mark still counts first. See input_coding.h.
void SGML_SetCharset(SgmlParser& parser, std::string_view label);

void SGML_PutChar(SgmlParser& parser, char byte);
void SGML_PutString(SgmlParser& parser, std::string_view text);
// Ends with the target's block_done, when it has one.
void SGML_PutBlock(SgmlParser& parser, std::string_view bytes);
// The end of the document: text still waiting in the converter or in a reference
// is given out, the target is finished, and the lexer freed. Elements still open
// are not reported closed; the target closes its own state.
void SGML_Finish(SgmlParserPtr parser);
// A failed or cancelled load: the target is aborted with `error`, the lexer freed.
void SGML_Abort(SgmlParserPtr parser, int error);

// The texts of the "SGMLParser" stream class in one language: its name and its
// progress texts with one and two "%s" arguments.
struct SgmlStreamTexts {
  std::string name;
  std::string progress_one;
  std::string progress_two;
};
const SgmlStreamTexts& SGML_StreamTexts(bool japanese);

}  // namespace kv
