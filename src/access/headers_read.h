// Reading a header block: chunks are received into a chain until the blank line
// that ends the block (CR LF CR LF, or LF LF) has arrived, the data turns out to be
// binary, the connection ends, or the block grows past kHeaderBlockMax.
#pragma once

#include "access/input_chunk.h"
#include "core/async.h"

namespace kv {

// A header block larger than this fails the read.
inline constexpr std::size_t kHeaderBlockMax = 64 * 1024;

struct HeadersReadData : FrameData {
  HeadersReadData(InputChunk* head, int* result) : head(head), result(result) {}
  InputChunk* head;  // owned by the caller; receives the first bytes
  int* result;
  InputChunk* current = nullptr;  // the chunk being filled, the last of the chain
  std::size_t received = 0;
  std::size_t crlf_matched = 0;  // of CR LF CR LF
  std::size_t lf_matched = 0;    // of LF LF
  // The block is an HTTP answer's head: data that does not begin with "HTTP/" is a
  // bare document, and the read ends at once (its end may be the end of the data,
  // and it may be of any length).
  bool status_line_expected = false;
};

// *result: the last receive count, positive when the end of the block was found or
// binary data seen; 0 when the data ended first; -1 on a receive error, when the
// block passed the cap, or when there was no head chunk. The chain holds what was
// received, for Chunk_ReadStatusLine and Chunk_ReadLine.
int Headers_Read(BrowserWindow* window, int state, FrameDataPtr& data);

}  // namespace kv
