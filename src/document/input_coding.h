// The coding a document arrives in, and its reading into engine text. A document
// names its coding with a label: a byte-order mark, the charset of the HTTP
// Content-Type, or a META charset among the first 1024 bytes of HTML. Without one,
// the 1024 bytes from its first byte above 0x7F are scored as UTF-8, Shift-JIS and
// EUC and the best reading wins (see Charset_Guess). The decision is taken once, at
// the first byte above 0x7F (what comes before it is ASCII in every coding and is
// read at once), and stays for the document, as the Japanese detection does.
//
// UTF-8 is converted here into the engine's text coding for the conversion mode, so
// nothing downstream changes; a character that coding cannot hold becomes the
// replacement byte (kUtf8Fallback*). Latin-1 labels keep the bytes as they are. The
// Japanese codes go through the Japanese converter (jconv.h), with the label's code
// or the guessed one taken as detected.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "document/jconv.h"

namespace kv {

// What a label names.
enum class Charset { kUnknown, kUtf8, kLatin1, kShiftJis, kEuc, kJis };

// A charset label ("UTF-8", "Shift_JIS", "iso-8859-1", quoted or not, in any
// case); kUnknown for anything else.
Charset Charset_FromLabel(std::string_view label);
// The charset a META element among these first bytes of an HTML document names,
// as charset="..." or as the charset of a content="text/html; charset=..."; the
// first that names a known one counts.
Charset Charset_FromMeta(std::string_view head);
// The coding the window reads best as, scored character by character: kUtf8,
// kShiftJis, kEuc (mode 2 only), or kNone when no reading wins. `at_end` says the
// document ends with the window, so a character cut there is an error.
JapaneseCode Charset_Guess(std::string_view window, int mode, bool at_end);

// What a character UTF-8 brings and the engine cannot hold becomes: in modes 1
// and 2 the byte 0xFF, which Shift-JIS leaves unassigned and every reader of engine
// text shows as U+FFFD (the replacement character), so a link can tell it lost a
// character; in mode 0 (windows-1252, where every byte is a letter) "?".
inline constexpr std::string_view kUtf8FallbackJapanese = "\xFF";
inline constexpr std::string_view kUtf8FallbackWestern = "?";
std::string_view InputCoding_Fallback(int mode);

// How many bytes are searched for a META charset, and how many the guess reads.
inline constexpr std::size_t kPrescanBytes = 1024;
inline constexpr std::size_t kGuessWindow = 1024;

struct InputDecoder {
  enum class Coding { kUndecided, kJapanese, kUtf8, kBytes };
  JconvState jconv;  // its detected code is the document's, kUtf8 included
  Charset label = Charset::kUnknown;
  bool html = true;      // look for a META charset
  bool started = false;  // the first bytes have been looked at for a byte-order mark
  Coding coding = Coding::kUndecided;
  std::string head;       // the first kPrescanBytes, for a META charset
  std::string held;       // bytes waiting for the byte-order mark or the guess
  std::string utf8_tail;  // the start of a UTF-8 character cut by the end of a run
};

// A decoder for a document with this label ("" when none), in the conversion mode
// of the preferences.
void InputDecoder_Init(InputDecoder& decoder, std::string_view label, bool html);
// Appends the engine text of `in` to `out`; at the `end` of the document also what
// is still held. When the detected code (decoder.jconv.detected) changes from none,
// `detected_from` says where in `out` the text read in that code begins; it can
// change only once.
void InputDecoder_Run(std::string& out, std::string_view in, InputDecoder& decoder,
                      std::size_t* detected_from, bool end = false);

}  // namespace kv
