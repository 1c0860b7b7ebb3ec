// The classes of the program's stream kinds, each in an English and a Japanese
// variant that differ in their progress texts (and for plain text in the name).
// The variant is chosen by the language of dialogs and messages when a stream is
// made; a stream keeps the class it was made with.
#pragma once

#include "access/stream.h"

namespace kv {

enum class StreamKind {
  kSgmlParser,  // HTML documents
  kPlainText,   // text documents
  kGif,         // inline images
  kJpeg,
  kXbm,
  kFileWriter,  // saving to a file or handing to a viewer
  kNetToText,   // the line-end converter
};

// The class of `kind` in the current language of dialogs and messages. The
// reference stays valid for the whole run, so classes can be compared by address.
const StreamClass& StreamClass_For(StreamKind kind);
const StreamClass& StreamClass_For(StreamKind kind, bool japanese);

// Gives both variants of a kind its start-up step (the file writer asks where to
// save there). Set once at start-up, before any stream of the kind exists.
void StreamClass_SetStartup(StreamKind kind, StateFn startup);

}  // namespace kv
