// TextChunk; see text_chunk.h.
#include "core/text_chunk.h"

#include <new>

namespace kv {

namespace {
// Reserved by each constructor, so text of up to this size appends without regrowing.
constexpr std::size_t kInitialSize = 8192;

// The bytes kept as they are in form encoding; any other byte, including every byte 0x80 and
// above, is escaped.
bool FormSafe(unsigned char b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '*' ||
         b == '-' || b == '.' || b == '@' || b == '_';
}
}  // namespace

TextChunk::TextChunk() {
  bytes.reserve(kInitialSize);
}

int TextChunk_Init(TextChunk* chunk) {
  if (!chunk) return -1;
  // Assigns a fresh chunk over the old one, dropping its bytes; a bad_alloc from the constructor's
  // reserve leaves the chunk as it was and returns -1.
  try {
    *chunk = TextChunk();
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

std::unique_ptr<TextChunk> TextChunk_New() {
  try {
    return std::make_unique<TextChunk>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void TextChunk_Destroy(TextChunk* chunk) {
  if (!chunk) return;
  // The chunk is only emptied, so it can still be appended to afterwards.
  chunk->bytes.clear();
  chunk->bytes.shrink_to_fit();
}

const char* TextChunk_Buffer(const TextChunk* chunk) {
  // c_str points at the bytes followed by a NUL, even for an empty chunk.
  return chunk ? chunk->bytes.c_str() : nullptr;
}

int TextChunk_Length(const TextChunk* chunk) {
  return chunk ? static_cast<int>(chunk->bytes.size()) : 0;
}

std::string_view TextChunk_View(const TextChunk* chunk) {
  return chunk ? std::string_view(chunk->bytes) : std::string_view();
}

void TextChunk_Clear(TextChunk* chunk) {
  if (chunk) chunk->bytes.clear();
}

int TextChunk_PutChar(TextChunk* chunk, char byte) {
  if (!chunk) return -1;
  try {
    chunk->bytes.push_back(byte);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

int TextChunk_PutBytes(TextChunk* chunk, std::string_view bytes) {
  if (!chunk) return -1;
  try {
    chunk->bytes.append(bytes);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

int TextChunk_PutFormEncoded(TextChunk* chunk, std::string_view bytes) {
  if (!chunk) return -1;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  try {
    // Three bytes per input byte is the most any byte needs, so one reservation covers the whole
    // output.
    out.reserve(bytes.size() * 3);
    for (unsigned char b : bytes) {
      // Example: "a b&" becomes "a+b%26": the space turns into '+', and '&' (0x26) is written as
      // its high and low hex digits.
      if (b == ' ') {
        out.push_back('+');
      } else if (FormSafe(b)) {
        out.push_back(static_cast<char>(b));
      } else {
        out.push_back('%');
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0F]);
      }
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // The output is built in a separate string first, so a failure part way leaves the chunk as it
  // was; only this final append touches it.
  return TextChunk_PutBytes(chunk, out);
}

}  // namespace kv
