// Input chunks: what a server sends is read into a chain of 4096-byte chunks. The
// first chunk of a chain (the head) never moves: consuming it whole copies the next
// chunk into it, so a client may keep a pointer to the head while it reads. Text
// lines (header lines with their continuation lines joined) are read across chunk
// boundaries, an "HTTP/" status line is recognised, and binary data told from text.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace kv {

inline constexpr std::size_t kChunkSize = 4096;

struct InputChunk {
  InputChunk() = default;
  InputChunk(const InputChunk&) = delete;
  InputChunk& operator=(const InputChunk&) = delete;
  // Frees the rest of the chain one chunk at a time.
  ~InputChunk();

  std::array<char, kChunkSize> data;
  std::size_t read_pos = 0;  // the next byte not yet consumed
  std::size_t end = 0;       // one past the last byte received
  int socket = -1;           // where the chunk is filled from
  std::unique_ptr<InputChunk> next;
};

// An empty chunk for `socket`.
std::unique_ptr<InputChunk> Chunk_New(int socket);
void Chunk_Reset(InputChunk& chunk);
// Moves the next chunk into the head (its bytes, positions, socket and link) and
// returns how many bytes the head now holds; -1 when there is no next chunk.
int Chunk_Advance(InputChunk& head);
// The bytes of a chunk not yet consumed.
std::span<const char> Chunk_Unread(const InputChunk& chunk);
// The last chunk of a chain.
InputChunk& Chunk_Last(InputChunk& head);

// The next line from the chain, without its line end (LF or CR LF). With `join`,
// continuation lines (beginning with a space or tab) are appended to it, their line
// end left out and their leading white space kept. An empty line (the end of a header
// block) gives "". At the end of the data a partial last line is returned as it is;
// nullopt when nothing was left, or when the line holds a NUL byte (not text).
std::optional<std::string> Chunk_ReadLine(InputChunk& head, bool join);
// The first line, when the data begins like an HTTP status line ("HTTP/", any case,
// a word and a number in its first 20 bytes); nullopt and nothing consumed otherwise.
std::optional<std::string> Chunk_ReadStatusLine(InputChunk& head);
// Whether a byte of the head, from its start to its end, has the high bit set.
bool Chunk_LooksBinary(const InputChunk& head);

}  // namespace kv
