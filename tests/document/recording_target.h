// A structured target that writes down what the lexer tells it as one compact
// string, so a test can compare a whole parse with one expected line:
//   text runs in double quotes, bytes outside printable ASCII (and " and \) as \xNN;
//   <TAG NAME="value" FLAG> for a start tag with its present attributes in index
//   order (FLAG: present without a value), values escaped as text is;
//   </TAG> for the end of an element; &name; for a character entity.
// A value left in the slot of an absent attribute is written as {leak NAME} and
// counted in `leaks`.
#pragma once

#include <string>
#include <string_view>

#include "document/structured_stream.h"
#include "document/tag_table.h"

namespace kv::test {

struct RecordingTarget : StructuredStream {
  explicit RecordingTarget(const TagTable& table = TagTable_Html());

  const TagTable* table;
  std::string events;
  std::string source;
  int leaks = 0;
  int blocks_done = 0;
  int finished = 0;
  int aborted = 0;
  int abort_error = 0;

  // Events written so far, with an open text run closed.
  std::string Events() const;

 private:
  bool in_text_ = false;
  friend struct RecordingOps;
};

// The class with all eleven operations; a copy without add_source and block_done
// is what the map, hotlist and history readers look like.
const StructuredStreamClass& RecordingClass();
const StructuredStreamClass& RecordingClassWithoutOptional();

}  // namespace kv::test
