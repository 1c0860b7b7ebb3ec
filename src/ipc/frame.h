// The frames of the IPC wire format, and an incremental reader for them.
//
// Every message between two programs is one frame: a 4-byte little-endian body
// length, then the body: type (1 byte), status (1), clipboard format (2),
// transaction id (4), item length (2), the item, and the data to the end of the
// body. The reader checks the announced length against kIpcMaxFrameBody before it
// buffers anything, so a peer can never make it allocate more than one frame's
// worth of memory; a malformed frame puts the reader in a failed state for good.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kv {

// Large enough for a poked block of 65,535 bytes with its header and a generous
// item; small enough that a broken peer cannot pin much memory.
inline constexpr std::size_t kIpcMaxFrameBody = 256 * 1024;
inline constexpr std::size_t kIpcFrameHeader = 4;
inline constexpr std::size_t kIpcBodyFixed = 10;  // type .. item length
inline constexpr std::uint16_t kIpcProtocolVersion = 1;

enum class IpcFrameType : std::uint8_t {
  kHello = 1,     // client: item = service name, data = topic, format = version
  kHelloAck = 2,  // server: status says whether the conversation is open
  kRequest = 3,   // client: item, format; answered by kReply with data
  kPoke = 4,      // client: item, format, data; answered by kReply
  kExecute = 5,   // client: data = command; answered by kReply
  kReply = 6,     // server: status, data for a request
};

// The status byte of kHelloAck and kReply.
enum class IpcFrameStatus : std::uint8_t { kOk = 0, kRefused = 1 };

struct IpcFrame {
  IpcFrameType type = IpcFrameType::kReply;
  IpcFrameStatus status = IpcFrameStatus::kOk;
  std::uint16_t format = 0;
  std::uint32_t transaction = 0;
  std::string item;
  std::string data;
};

// Whether the frame can be encoded: its item fits the 16-bit length and its body
// the limit.
bool IpcFrame_Fits(const IpcFrame& frame);
// Appends the encoded frame to `out`. Returns false (and appends nothing) when the
// item is longer than 65,535 bytes or the body would exceed kIpcMaxFrameBody.
bool IpcFrame_Encode(const IpcFrame& frame, std::string& out);

class IpcFrameReader {
 public:
  // Takes bytes as they arrive, in pieces of any size. The caller takes every
  // complete frame with Next() before feeding more, so at most one unfinished frame
  // (never more than the limit) and the latest piece are ever buffered.
  void Feed(std::span<const char> bytes);
  // The next complete frame, if one is buffered. After a malformed or oversized
  // frame it answers nothing and failed() stays true.
  std::optional<IpcFrame> Next();
  bool failed() const { return failed_; }
  // Bytes buffered but not yet returned as a frame.
  std::size_t buffered() const { return buffer_.size() - start_; }

 private:
  std::string buffer_;
  std::size_t start_ = 0;
  bool failed_ = false;
};

}  // namespace kv
