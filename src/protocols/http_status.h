// What the HTTP client does with a response, by its status: deliver the body, follow
// a move, run a challenge cycle, or say what went wrong (an error pair of the
// message table, with the URL as its argument) without showing the body.
#pragma once

#include <optional>
#include <string_view>

namespace kv {

enum class HttpAction {
  kDeliver,    // 2xx other than 204: the body is the document
  kNoContent,  // 204: the window keeps its document
  kMoved,      // 3xx: the Location is the new address
  kChallenge,  // 401, 402: the security modules may answer
  kReport,     // every other status: the message, and the body is not shown
};

struct HttpStatusRule {
  HttpAction action;
  int pair = -1;  // the message pair, or -1 for none
};

HttpStatusRule Http_ClassifyStatus(long status);

// The status of a status line: its second field, read as a number after a first
// word of at most 20 bytes ("HTTP/1.0 404 Not Found" gives 404). nullopt when the
// line does not hold one.
std::optional<long> Http_StatusOf(std::string_view status_line);

}  // namespace kv
