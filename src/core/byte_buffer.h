// ByteBuffer: a growable byte string that grows by a fixed step (the lexer, the
// document builder and the FTP listing collect their tokens in one).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace kv {

class ByteBuffer {
 public:
  explicit ByteBuffer(int increment) : increment(increment > 0 ? increment : 1) {}
  std::vector<char> data;  // size() is the length in use; capacity() the size
  int increment;
};

std::unique_ptr<ByteBuffer> ByteBuffer_New(int increment);
void ByteBuffer_Clear(ByteBuffer* buffer);              // frees the bytes
int ByteBuffer_PutByte(ByteBuffer* buffer, char byte);  // 0, or -1 out of memory
int ByteBuffer_PutNul(ByteBuffer* buffer);
int ByteBuffer_PutString(ByteBuffer* buffer, std::string_view text);
int ByteBuffer_Length(const ByteBuffer* buffer);
std::string_view ByteBuffer_View(const ByteBuffer* buffer);

}  // namespace kv
