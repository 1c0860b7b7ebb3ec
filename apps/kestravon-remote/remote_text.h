// What kestravon-remote prints: one line per result or event, its fields separated
// by tabs, in UTF-8.
//
// URLs, file names and MIME types travel as bytes and are printed as they are (a
// file name on this system is UTF-8 already). Titles, status texts and the
// selection are the browser's own text (Shift-JIS) and are converted. A tab or a
// line end inside a field becomes a space, so every line has its fields.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::remote {

// A field of browser text (Shift-JIS) as UTF-8 on one line.
std::string Remote_TextField(std::string_view sjis);
// A field of bytes on one line.
std::string Remote_ByteField(std::string_view bytes);

// The line for a notification the browser sent (topic and item), or nullopt for
// one that is not printed (the progress range) or cannot be read.
std::optional<std::string> Remote_EventLine(std::string_view topic, std::string_view item);

// The result notification of a transaction: its id and the window id, or the
// failure's negative code.
struct Result {
  int transaction = 0;
  int window = 0;
};
std::optional<Result> Remote_ReadResult(std::string_view item);

// The lines a reply prints, by the request's topic; nullopt when the reply cannot
// be read.
std::optional<std::vector<std::string>> Remote_ReplyLines(std::string_view topic,
                                                          std::string_view data);

}  // namespace kv::remote
