// Encoding and incremental decoding of IPC frames; see frame.h.
#include "ipc/frame.h"

namespace kv {

namespace {

void PutU16(std::string& out, std::uint16_t v) {
  // Little-endian: low byte first.
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

void PutU32(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((v >> shift) & 0xff));
}

// Reads `bytes` little-endian bytes at `at`, working from the most significant down: bytes 0x34
// 0x12 give 0x1234. The caller guarantees the range is buffered.
std::uint32_t GetU(std::string_view s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = v << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

// Relies on the type values running without gaps from kHello (1) to kReply (6).
bool KnownType(std::uint8_t t) {
  return t >= static_cast<std::uint8_t>(IpcFrameType::kHello) &&
         t <= static_cast<std::uint8_t>(IpcFrameType::kReply);
}

}  // namespace

bool IpcFrame_Fits(const IpcFrame& frame) {
  // The item must fit its 16-bit length field. The body counts the 10 fixed bytes plus the item
  // and the data.
  return frame.item.size() <= 0xffff &&
         kIpcBodyFixed + frame.item.size() + frame.data.size() <= kIpcMaxFrameBody;
}

bool IpcFrame_Encode(const IpcFrame& frame, std::string& out) {
  if (!IpcFrame_Fits(frame)) return false;
  // For item "a" and data "xy": body = 10 + 1 + 2 = 13, so 17 bytes are appended with the length
  // prefix.
  std::size_t body = kIpcBodyFixed + frame.item.size() + frame.data.size();
  out.reserve(out.size() + kIpcFrameHeader + body);
  PutU32(out, static_cast<std::uint32_t>(body));
  out.push_back(static_cast<char>(frame.type));
  out.push_back(static_cast<char>(frame.status));
  PutU16(out, frame.format);
  PutU32(out, frame.transaction);
  PutU16(out, static_cast<std::uint16_t>(frame.item.size()));
  out += frame.item;
  out += frame.data;
  return true;
}

void IpcFrameReader::Feed(std::span<const char> bytes) {
  if (failed_) return;
  // Drop what earlier frames used before growing, so the buffer stays near one frame.
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  buffer_.append(bytes.data(), bytes.size());
  // A length beyond the limit is refused as soon as its four bytes are here, before
  // the rest of a huge frame could pile up.
  if (buffered() >= kIpcFrameHeader && GetU(buffer_, start_, 4) > kIpcMaxFrameBody) {
    failed_ = true;
    buffer_.clear();
    start_ = 0;
  }
}

std::optional<IpcFrame> IpcFrameReader::Next() {
  if (failed_ || buffered() < kIpcFrameHeader) return std::nullopt;
  std::string_view s(buffer_);
  std::uint32_t body = GetU(s, start_, 4);
  // A body shorter than the fixed part could not hold the type..item-length fields it is read for.
  if (body > kIpcMaxFrameBody || body < kIpcBodyFixed) {
    failed_ = true;
    return std::nullopt;
  }
  // Incomplete: nothing is consumed, and the same header is read again after the next Feed.
  if (buffered() < kIpcFrameHeader + body) return std::nullopt;
  std::size_t at = start_ + kIpcFrameHeader;
  std::uint8_t type = static_cast<std::uint8_t>(s[at]);
  std::uint8_t status = static_cast<std::uint8_t>(s[at + 1]);
  // The item length sits at body offset 8, after type (1), status (1), format (2) and transaction
  // (4).
  std::size_t item_len = GetU(s, at + 8, 2);
  // Bounding item_len by body minus the fixed part keeps the data length below from going
  // negative.
  if (!KnownType(type) || status > 1 || item_len > body - kIpcBodyFixed) {
    failed_ = true;
    return std::nullopt;
  }
  IpcFrame frame;
  frame.type = static_cast<IpcFrameType>(type);
  frame.status = static_cast<IpcFrameStatus>(status);
  frame.format = static_cast<std::uint16_t>(GetU(s, at + 2, 2));
  frame.transaction = GetU(s, at + 4, 4);
  frame.item.assign(s.substr(at + kIpcBodyFixed, item_len));
  frame.data.assign(s.substr(at + kIpcBodyFixed + item_len, body - kIpcBodyFixed - item_len));
  start_ += kIpcFrameHeader + body;
  // When everything is consumed the buffer resets. Otherwise the consumed prefix is erased once it
  // passes one frame's limit, so back-to-back frames cannot grow the buffer without bound.
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > kIpcMaxFrameBody) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  return frame;
}

}  // namespace kv
