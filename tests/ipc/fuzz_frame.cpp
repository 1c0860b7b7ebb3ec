// Fuzz target: arbitrary bytes into the IPC frame reader, in pieces whose sizes
// the input chooses. Whatever it accepts must encode back to the same frame. When
// the first byte's top bit is set, a correct length is put in front of the rest,
// so that random inputs also reach the checks behind the length.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "ipc/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t piece = data[0] % 17 + 1;
  std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 0x80) {
    std::string length;
    for (int i = 0; i < 4; ++i)
      length.push_back(static_cast<char>(input.size() >> (8 * i)));
    input = length + input;
  }
  std::span<const char> bytes(input);
  kv::IpcFrameReader reader;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    reader.Feed(bytes.subspan(at, std::min(piece, bytes.size() - at)));
    while (auto frame = reader.Next()) {
      std::string again;
      if (!kv::IpcFrame_Encode(*frame, again)) __builtin_trap();
      kv::IpcFrameReader check;
      check.Feed(again);
      auto same = check.Next();
      if (!same || same->item != frame->item || same->data != frame->data) __builtin_trap();
    }
  }
  return 0;
}
