// One end of an IPC connection, served by an event loop.
//
// Outgoing frames go through a buffer that is flushed as the socket accepts them;
// incoming bytes go through an IpcFrameReader. Handlers are never called from
// inside Send() or Close(): a failure seen while sending is reported later from the
// loop, so a caller's state never changes under its feet. A channel that reads a
// malformed or oversized frame, or whose peer stops reading, is closed.
//
// WaitFor() is the one blocking call: a synchronous transaction waits on this
// connection alone, up to its deadline, and nothing else runs meanwhile. Frames
// that arrive during the wait and are not the awaited one are kept and handed to
// the frame handler from the loop afterwards, in order.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "ipc/frame.h"
#include "platform/event_loop.h"

namespace kv {

// A peer that leaves this much unread is treated as gone.
inline constexpr std::size_t kIpcMaxQueuedOutput = 4 * 1024 * 1024;
// A peer that sends this much that nobody has taken yet is cut off.
inline constexpr std::size_t kIpcMaxQueuedInput = 4 * 1024 * 1024;

class IpcChannel : public std::enable_shared_from_this<IpcChannel> {
 public:
  using FrameHandler = std::function<void(IpcFrame&&)>;
  using CloseHandler = std::function<void()>;

  // Takes ownership of `fd`, a connected non-blocking stream socket.
  static std::shared_ptr<IpcChannel> Create(platform::EventLoop& loop, int fd);
  ~IpcChannel();
  IpcChannel(const IpcChannel&) = delete;
  IpcChannel& operator=(const IpcChannel&) = delete;

  // Starts serving the socket from the loop. The close handler runs once, when the
  // peer goes away or the connection fails; never after Close().
  void Start(FrameHandler on_frame, CloseHandler on_close);
  // Queues the frame and writes what the socket takes now. False when the channel
  // is closed or the frame cannot be encoded.
  bool Send(const IpcFrame& frame);
  // Blocks until a frame that `want` accepts arrives, the deadline (by `clock`)
  // passes, or the connection ends.
  std::optional<IpcFrame> WaitFor(const std::function<bool(const IpcFrame&)>& want,
                                  platform::Millis deadline, const platform::Clock& clock);
  // Writes what the socket still takes without waiting, then closes it; no handler
  // runs afterwards.
  void Close();
  bool open() const { return fd_ >= 0 && !broken_; }

 private:
  IpcChannel(platform::EventLoop& loop, int fd) : loop_(loop), fd_(fd) {}
  void OnReady(unsigned events);
  // Reads what is waiting. Returns false when the connection ended or failed.
  bool ReadAvailable();
  // Writes what the socket takes. Returns false on a write error.
  bool Flush();
  void UpdateWatch();
  void MarkBroken();
  void DeliverQueued();
  void ScheduleDelivery();

  platform::EventLoop& loop_;
  int fd_;
  platform::WatchId watch_ = 0;
  platform::TimerId delivery_timer_ = 0;
  IpcFrameReader reader_;
  std::string out_;
  std::size_t out_sent_ = 0;
  std::deque<IpcFrame> inbox_;
  std::size_t inbox_bytes_ = 0;
  FrameHandler on_frame_;
  CloseHandler on_close_;
  bool started_ = false;
  bool broken_ = false;  // the connection failed or ended; the close is pending
  bool close_reported_ = false;
};

}  // namespace kv
