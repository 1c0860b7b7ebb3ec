// The record of an HTML stream, shared by its two halves: text and lifecycle
// (html_stream.cpp) and tags (html_tags.cpp). Private to the document folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/doc_builder.h"
#include "document/html_stream.h"
#include "document/map_hooks.h"
#include "document/structured_stream.h"

namespace kv {

// Where white-space collapsing stands: what the last visible thing was.
enum WsState : std::uint8_t {
  WS_START = 0,
  WS_LEAD = 10,          // after the first byte of a double-byte character
  WS_TRAIL = 11,         // after a whole double-byte character
  WS_WORD = 12,          // after a Latin byte
  WS_NEWLINE = 13,       // a line end after anything but a Latin word
  WS_WORD_NEWLINE = 14,  // a line end after a Latin word: a space if one follows
  WS_TITLE = 15,         // after title text
  WS_SPACE = 16,         // after a space
};

struct StylePair {
  int style = 0;
  int tag = -1;  // the element pushed; -1 for the bottom pair
};

// The bottom pair and 1023 more.
inline constexpr std::size_t kStyleStackSize = 1024;

struct HtmlStream : StructuredStream {
  std::unique_ptr<DocBuilder> builder;
  std::string url;   // of the document, without its fragment
  std::string base;  // what relative URLs resolve against
  std::string title;
  WsState ws = WS_START;
  bool style_pending = false;
  int style = 0;  // in force, applied or pending
  std::vector<StylePair> styles;
  std::unique_ptr<MapBuilder> map;  // the MAP being read
  // Engine text is single bytes (conversion off): no byte leads a double-byte
  // character, whatever code the document came in.
  bool single_byte = false;
  DocumentDone done;

  int TopTag() const { return styles.back().tag; }
  // Whether a Shift-JIS lead byte begins a double-byte character here.
  bool DoubleByte() const { return detected_code != JapaneseCode::kNone && !single_byte; }
  // Text goes to the builder as it is: a preformatted style is in force, or a
  // text area is being read. Decided by the style, whatever tag is innermost.
  bool Preformatted() const;
  // Records a style change; it takes effect at the next Flush.
  void SetStyle(int index);
  void Flush();
};

void HtmlStream_BeginElement(StructuredStream* target, int tag, const TagAttributes& attributes);
void HtmlStream_CloseElement(StructuredStream* target, int tag);

}  // namespace kv
