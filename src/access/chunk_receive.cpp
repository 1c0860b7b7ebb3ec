// Filling a chunk through the installed receive step; see chunk_receive.h.
#include "access/chunk_receive.h"

namespace kv {

namespace {

ReceiveStep& Step() {
  static ReceiveStep step;
  return step;
}

}  // namespace

void Chunk_SetReceiveStep(ReceiveStep step) {
  Step() = std::move(step);
}

int Chunk_Receive(BrowserWindow*, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<ChunkReceiveData>(data);
  if (state == STATE_ABORT) {
    *d.result = -1;
    return STATE_DONE;
  }
  if (state == STATE_INIT) {
    Chunk_Reset(*d.chunk);
    const ReceiveStep& step = Step();
    if (!step || !step(d.chunk->socket, std::span<char>(d.chunk->data), &d.count)) {
      *d.result = -1;
      return STATE_DONE;
    }
    return 1;
  }
  // A count beyond the buffer cannot be true; it is taken as a failed receive.
  int count = d.count > static_cast<int>(kChunkSize) ? -1 : d.count;
  if (count > 0) d.chunk->end = static_cast<std::size_t>(count);
  *d.result = count;
  return STATE_DONE;
}

void Chunk_PushReceive(InputChunk* chunk, int* result) {
  Async_PushFrame(Chunk_Receive, std::make_unique<ChunkReceiveData>(chunk, result));
}

}  // namespace kv
