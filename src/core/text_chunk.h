// TextChunk: a growable byte buffer for assembling text (error logs, form
// submissions, generated pages). Its bytes are always followed by a NUL.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kv {

class TextChunk {
 public:
  TextChunk();
  std::string bytes;  // std::string keeps the terminating NUL past the end
};

int TextChunk_Init(TextChunk* chunk);
std::unique_ptr<TextChunk> TextChunk_New();
void TextChunk_Destroy(TextChunk* chunk);
const char* TextChunk_Buffer(const TextChunk* chunk);  // null for a null chunk
int TextChunk_Length(const TextChunk* chunk);
std::string_view TextChunk_View(const TextChunk* chunk);
void TextChunk_Clear(TextChunk* chunk);
// Each returns 0, or -1 when memory runs out (the chunk is then unchanged).
int TextChunk_PutChar(TextChunk* chunk, char byte);
int TextChunk_PutBytes(TextChunk* chunk, std::string_view bytes);
// Appends the bytes encoded for a form submission: space as '+'; letters, digits
// and "*-.@_" as they are; every other byte as %XX in upper-case hex.
int TextChunk_PutFormEncoded(TextChunk* chunk, std::string_view bytes);

}  // namespace kv
