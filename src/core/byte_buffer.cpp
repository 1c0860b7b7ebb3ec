// ByteBuffer; see byte_buffer.h.
#include "core/byte_buffer.h"

#include <new>

namespace kv {

std::unique_ptr<ByteBuffer> ByteBuffer_New(int increment) {
  try {
    return std::make_unique<ByteBuffer>(increment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void ByteBuffer_Clear(ByteBuffer* buffer) {
  if (!buffer) return;
  buffer->data.clear();
  // shrink_to_fit asks the vector to release its storage as well, so the next byte starts growth
  // from nothing.
  buffer->data.shrink_to_fit();
}

int ByteBuffer_PutByte(ByteBuffer* buffer, char byte) {
  // A null buffer gives -1, the same result as a failed allocation.
  if (!buffer) return -1;
  try {
    auto& d = buffer->data;
    // Growth is by the fixed step, not by doubling: with increment 16, a full buffer of 32 bytes
    // reserves 48.
    if (d.size() == d.capacity())
      d.reserve(d.capacity() + static_cast<std::size_t>(buffer->increment));
    d.push_back(byte);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

int ByteBuffer_PutNul(ByteBuffer* buffer) {
  return ByteBuffer_PutByte(buffer, '\0');
}

int ByteBuffer_PutString(ByteBuffer* buffer, std::string_view text) {
  for (char c : text) {
    // Stops at the first failure; bytes put before it stay in the buffer.
    if (ByteBuffer_PutByte(buffer, c) != 0) return -1;
  }
  return 0;
}

int ByteBuffer_Length(const ByteBuffer* buffer) {
  return buffer ? static_cast<int>(buffer->data.size()) : 0;
}

std::string_view ByteBuffer_View(const ByteBuffer* buffer) {
  if (!buffer) return {};
  return std::string_view(buffer->data.data(), buffer->data.size());
}

}  // namespace kv
