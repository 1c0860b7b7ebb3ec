// The header block reader; see headers_read.h.
#include "access/headers_read.h"

#include <string_view>

#include "access/chunk_receive.h"

namespace kv {

namespace {

constexpr std::string_view kCrLfCrLf = "\r\n\r\n";
constexpr std::string_view kLfLf = "\n\n";

// A byte that continues a pattern extends the match; any other byte ends it and is
// not tried as the start of a new one.
bool Extend(std::size_t& matched, std::string_view pattern, char c) {
  matched = c == pattern[matched] ? matched + 1 : 0;
  return matched == pattern.size();
}

// Whether the data begins like a status line ("HTTP/", any case): an answer that
// does not is a bare document with no header block to wait for. Unknown while
// fewer than five bytes have come and they still fit.
enum class StatusStart { kYes, kNo, kNotYet };

StatusStart LooksLikeStatusLine(const InputChunk& head) {
  constexpr std::string_view kMagic = "HTTP/";
  std::size_t seen = 0;
  for (const InputChunk* c = &head; c && seen < kMagic.size(); c = c->next.get()) {
    for (char ch : Chunk_Unread(*c)) {
      char upper = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
      if (upper != kMagic[seen]) return StatusStart::kNo;
      if (++seen == kMagic.size()) return StatusStart::kYes;
    }
  }
  return StatusStart::kNotYet;
}

// Frees every chunk after the head and empties the head.
void Discard(InputChunk& head) {
  head.next.reset();
  Chunk_Reset(head);
}

}  // namespace

int Headers_Read(BrowserWindow*, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<HeadersReadData>(data);
  if (state == STATE_ABORT) {
    if (d.head) Discard(*d.head);
    *d.result = -1;
    return STATE_DONE;
  }
  if (state == STATE_INIT) {
    if (!d.head) {
      *d.result = -1;
      return STATE_DONE;
    }
    d.current = d.head;
    Chunk_PushReceive(d.current, d.result);
    return 1;
  }

  int count = *d.result;
  if (d.current == d.head && Chunk_LooksBinary(*d.head)) return STATE_DONE;
  if (count < 1) {
    if (d.current != d.head) {
      // The empty chunk at the end of the chain goes.
      InputChunk* before = d.head;
      while (before->next.get() != d.current)
        before = before->next.get();
      before->next.reset();
    }
    return STATE_DONE;
  }

  // A bare document (no status line) has no header block: its end may be the end
  // of the data, and it may be of any length.
  if (d.status_line_expected && d.received < 5 &&
      LooksLikeStatusLine(*d.head) == StatusStart::kNo) {
    return STATE_DONE;
  }

  for (char c : Chunk_Unread(*d.current)) {
    bool crlf = Extend(d.crlf_matched, kCrLfCrLf, c);
    bool lf = Extend(d.lf_matched, kLfLf, c);
    if (crlf || lf) return STATE_DONE;
  }
  d.received += static_cast<std::size_t>(count);
  if (d.received > kHeaderBlockMax) {
    Discard(*d.head);
    *d.result = -1;
    return STATE_DONE;
  }

  d.current->next = Chunk_New(d.current->socket);
  d.current = d.current->next.get();
  Chunk_PushReceive(d.current, d.result);
  return 1;
}

}  // namespace kv
