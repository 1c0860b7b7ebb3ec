// Filling an input chunk from a connection. The receive itself belongs to the
// connection layer; this reaches it through one replaceable step, so that readers of
// chunks can be driven by a real socket or by a scripted connection in tests.
#pragma once

#include <functional>
#include <span>

#include "access/input_chunk.h"
#include "core/async.h"

namespace kv {

// One receive of up to buffer.size() bytes from `socket` into `buffer`, started from
// inside a running state function. It writes the outcome to *result before the
// caller's next state runs (normally by pushing the connection layer's receive
// frame): the byte count, 0 at the end of the data, -1 on error. It returns false,
// writing nothing, when it could not start.
using ReceiveStep = std::function<bool(int socket, std::span<char> buffer, int* result)>;
// Installs the step; with none installed every receive fails.
void Chunk_SetReceiveStep(ReceiveStep step);

// Frame data of Chunk_Receive.
struct ChunkReceiveData : FrameData {
  ChunkReceiveData(InputChunk* chunk, int* result) : chunk(chunk), result(result) {}
  InputChunk* chunk;
  int* result;
  int count = -1;
};

// Refills the chunk (its old bytes are dropped) with one receive from its socket;
// *result is the byte count, 0 at the end of the data, -1 on error.
int Chunk_Receive(BrowserWindow* window, int state, FrameDataPtr& data);
// Pushes Chunk_Receive; only from inside a running state function.
void Chunk_PushReceive(InputChunk* chunk, int* result);

}  // namespace kv
