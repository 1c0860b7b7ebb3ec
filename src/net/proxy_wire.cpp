// The proxy conversation's blocks and end notes; see proxy_wire.h.
#include "net/proxy_wire.h"

#include <array>

namespace kv {

namespace {

constexpr std::string_view kNotePrefix = "end=";

constexpr std::array<std::pair<ProxyEnd, std::string_view>, 10> kWords = {{
    {ProxyEnd::kComplete, "complete"},
    {ProxyEnd::kNoAddress, "no-address"},
    {ProxyEnd::kLookupTimedOut, "lookup-timed-out"},
    {ProxyEnd::kCannotConnect, "cannot-connect"},
    {ProxyEnd::kCannotSend, "cannot-send"},
    {ProxyEnd::kNoDataInTime, "no-data-in-time"},
    {ProxyEnd::kClosed, "closed"},
    {ProxyEnd::kMalformed, "malformed"},
    {ProxyEnd::kTooLarge, "too-large"},
    {ProxyEnd::kNoPassiveMode, "no-passive-mode"},
}};

// Little-endian: the bytes 0x10 0x01 give 0x0110, which is 272. Callers must check that the block
// holds at least 2 bytes.
std::size_t LengthField(std::string_view block) {
  return static_cast<unsigned char>(block[0]) |
         static_cast<std::size_t>(static_cast<unsigned char>(block[1])) << 8;
}

}  // namespace

std::string Proxy_EncodeBlock(std::string_view bytes) {
  // Longer input is cut without notice, so Send splits long data into blocks before calling.
  bytes = bytes.substr(0, kProxyMaxBlockData);
  std::string block;
  block.reserve(bytes.size() + 2);
  block.push_back(static_cast<char>(bytes.size() & 0xff));
  block.push_back(static_cast<char>(bytes.size() >> 8));
  block.append(bytes);
  return block;
}

std::optional<std::string_view> Proxy_DecodeBlock(std::string_view block) {
  if (block.size() < 2) return std::nullopt;
  // substr clips a length field that claims more than the block holds: a field of 10 on a 7-byte
  // block yields 5 bytes.
  return block.substr(2, LengthField(block));
}

std::string_view ProxyEnd_Word(ProxyEnd end) {
  for (const auto& [e, word] : kWords) {
    if (e == end) return word;
  }
  // Any value missing from the table reads as a cut answer.
  return "closed";
}

std::string Proxy_EncodeEnd(ProxyEnd end, std::string_view bytes) {
  std::string block = Proxy_EncodeBlock(bytes);
  block += kNotePrefix;
  block += ProxyEnd_Word(end);
  return block;
}

std::optional<ProxyEnd> Proxy_BlockEnd(std::string_view block) {
  if (block.size() < 2) return std::nullopt;
  std::size_t past = 2 + LengthField(block);
  // There is no note when nothing follows the declared bytes, or when the length field reaches
  // past the block's end.
  if (past >= block.size()) return std::nullopt;
  std::string_view note = block.substr(past);
  // Trailing text without the prefix still counts as a cut answer, never as a whole one.
  if (!note.starts_with(kNotePrefix)) return ProxyEnd::kClosed;
  note.remove_prefix(kNotePrefix.size());
  for (const auto& [e, word] : kWords) {
    if (word == note) return e;
  }
  return ProxyEnd::kClosed;
}

}  // namespace kv
