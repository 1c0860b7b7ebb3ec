// Builds input chunk chains for tests: the given pieces, one chunk each.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "access/input_chunk.h"

namespace kv::test {

inline std::unique_ptr<InputChunk> MakeChain(const std::vector<std::string>& pieces) {
  auto head = Chunk_New(7);
  InputChunk* last = head.get();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) {
      last->next = Chunk_New(7);
      last = last->next.get();
    }
    last->end = pieces[i].copy(last->data.data(), last->data.size());
  }
  return head;
}

// One chunk per byte.
inline std::unique_ptr<InputChunk> ByteChain(const std::string& text) {
  std::vector<std::string> pieces;
  for (char c : text)
    pieces.emplace_back(1, c);
  return MakeChain(pieces);
}

// Everything the chain still holds.
inline std::string Rest(InputChunk& head) {
  std::string rest;
  for (InputChunk* c = &head; c; c = c->next.get()) {
    auto unread = Chunk_Unread(*c);
    rest.append(unread.data(), unread.size());
  }
  return rest;
}

}  // namespace kv::test
