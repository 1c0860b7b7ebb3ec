// The status table; see http_status.h.
#include "protocols/http_status.h"

#include <charconv>

#include "core/messages.h"

namespace kv {

namespace {

// The six characters the standard C isspace accepts in the "C" locale.
bool IsScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

HttpStatusRule Http_ClassifyStatus(long status) {
  // Single codes are matched first, then the hundreds class. So 301 gives kMoved and 206 gives
  // kDeliver. Any other 4xx, any 1xx and a missing status (0) give kNotUnderstood.
  switch (status) {
    case 204:
      return {HttpAction::kNoContent, kMsgNoContent};
    case 400:
      return {HttpAction::kReport, kMsgBadRequest};
    case 401:
    case 402:
      return {HttpAction::kChallenge};
    case 403:
      return {HttpAction::kReport, kMsgForbidden};
    case 404:
      return {HttpAction::kReport, kMsgServerNotFound};
    default:
      break;
  }
  switch (status / 100) {
    case 2:
      return {HttpAction::kDeliver};
    case 3:
      return {HttpAction::kMoved};
    case 5:
      return {HttpAction::kReport, kMsgServerError};
    default:
      return {HttpAction::kReport, kMsgNotUnderstood};
  }
}

std::optional<long> Http_StatusOf(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsScanSpace(line[i]))
    ++i;
  std::size_t word = i;
  while (i < line.size() && !IsScanSpace(line[i]))
    ++i;
  // A line with no first word, or with one longer than 20 bytes, holds no status.
  if (i == word || i - word > 20) return std::nullopt;
  while (i < line.size() && IsScanSpace(line[i]))
    ++i;
  // One leading '+' is skipped. from_chars itself accepts a '-', so "HTTP/1.0 -5" yields -5.
  if (i < line.size() && line[i] == '+') ++i;
  long status = 0;
  auto [end, ec] = std::from_chars(line.data() + i, line.data() + line.size(), status);
  // A line of only one word gives nullopt. Text after the digits is ignored.
  if (ec != std::errc() || end == line.data() + i) return std::nullopt;
  return status;
}

}  // namespace kv
