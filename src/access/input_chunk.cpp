// Input chunk chains and the line reader; see input_chunk.h.
#include "access/input_chunk.h"

#include "core/str.h"

namespace kv {

namespace {

// The next byte of the chain, not consumed; moves on to the next chunk when the head
// is used up. nullopt at the end of the data.
std::optional<char> Peek(InputChunk& head) {
  while (head.read_pos >= head.end) {
    if (Chunk_Advance(head) < 0) return std::nullopt;
  }
  return head.data[head.read_pos];
}

// White space as the C library's scanf sees it.
bool IsScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whether `text` reads as a word and then a number (a word of at most 20 bytes).
bool WordThenNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsScanSpace(text[i]))
    ++i;
  std::size_t word = i;
  while (i < text.size() && !IsScanSpace(text[i]))
    ++i;
  if (i == word || i - word > 20) return false;
  while (i < text.size() && IsScanSpace(text[i]))
    ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  return i < text.size() && IsDigit(text[i]);
}

}  // namespace

InputChunk::~InputChunk() {
  std::unique_ptr<InputChunk> rest = std::move(next);
  while (rest)
    rest = std::move(rest->next);
}

std::unique_ptr<InputChunk> Chunk_New(int socket) {
  auto chunk = std::make_unique<InputChunk>();
  chunk->socket = socket;
  return chunk;
}

void Chunk_Reset(InputChunk& chunk) {
  chunk.read_pos = 0;
  chunk.end = 0;
}

int Chunk_Advance(InputChunk& head) {
  if (!head.next) return -1;
  std::unique_ptr<InputChunk> next = std::move(head.next);
  head.data = next->data;
  head.read_pos = next->read_pos;
  head.end = next->end;
  head.socket = next->socket;
  head.next = std::move(next->next);
  return static_cast<int>(head.end - head.read_pos);
}

std::span<const char> Chunk_Unread(const InputChunk& chunk) {
  if (chunk.read_pos >= chunk.end) return {};
  return std::span<const char>(chunk.data.data() + chunk.read_pos, chunk.end - chunk.read_pos);
}

InputChunk& Chunk_Last(InputChunk& head) {
  InputChunk* chunk = &head;
  while (chunk->next)
    chunk = chunk->next.get();
  return *chunk;
}

std::optional<std::string> Chunk_ReadLine(InputChunk& head, bool join) {
  std::string line;
  std::size_t physical_start = 0;  // where the physical line being read begins
  bool scanned = false;
  for (;;) {
    std::optional<char> c = Peek(head);
    if (!c) {
      if (!scanned) return std::nullopt;
      return line;
    }
    if (*c == '\0') return std::nullopt;
    ++head.read_pos;
    scanned = true;
    if (*c != '\n') {
      line += *c;
      continue;
    }
    if (line.size() > physical_start && line.back() == '\r') line.pop_back();
    if (line.empty() || !join) return line;
    std::optional<char> following = Peek(head);
    if (!following || (*following != ' ' && *following != '\t')) return line;
    physical_start = line.size();
  }
}

std::optional<std::string> Chunk_ReadStatusLine(InputChunk& head) {
  // The first 20 bytes of the chain, up to a NUL.
  std::string start;
  bool ended = false;
  for (const InputChunk* chunk = &head; chunk && !ended; chunk = chunk->next.get()) {
    for (char c : Chunk_Unread(*chunk)) {
      ended = c == '\0' || start.size() == 20;
      if (ended) break;
      start += c;
    }
  }
  if (!Str_StartsWithNoCase(start, "HTTP/") || !WordThenNumber(start)) return std::nullopt;
  return Chunk_ReadLine(head, false);
}

bool Chunk_LooksBinary(const InputChunk& head) {
  for (std::size_t i = 0; i < head.end && i < kChunkSize; ++i) {
    if (static_cast<unsigned char>(head.data[i]) & 0x80) return true;
  }
  return false;
}

}  // namespace kv
