// One end of an IPC connection; see channel.h.
#include "ipc/channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace kv {

namespace {

// How much one readiness callback reads before it lets the loop serve others.
constexpr std::size_t kReadSlice = 256 * 1024;

// The bytes a queued frame counts against kIpcMaxQueuedInput; the same sum is added on arrival and
// subtracted on removal, so inbox_bytes_ returns to zero when the inbox empties.
std::size_t Size(const IpcFrame& frame) {
  return kIpcBodyFixed + frame.item.size() + frame.data.size();
}

}  // namespace

// Construction goes only through shared_ptr because Start, WaitFor and the callbacks rely on
// weak_from_this and shared_from_this.
std::shared_ptr<IpcChannel> IpcChannel::Create(platform::EventLoop& loop, int fd) {
  return std::shared_ptr<IpcChannel>(new IpcChannel(loop, fd));
}

IpcChannel::~IpcChannel() {
  Close();
}

// Takes effect once, and only while the socket is open; the watch callback holds a weak pointer,
// so a readiness event after the channel is freed does nothing.
void IpcChannel::Start(FrameHandler on_frame, CloseHandler on_close) {
  if (fd_ < 0 || started_) return;
  on_frame_ = std::move(on_frame);
  on_close_ = std::move(on_close);
  started_ = true;
  std::weak_ptr<IpcChannel> weak = weak_from_this();
  watch_ = loop_.watchFd(fd_, platform::kFdRead, [weak](int, unsigned events) {
    if (auto self = weak.lock()) self->OnReady(events);
  });
  UpdateWatch();
  // Frames or an end seen before the start (during a handshake) are due now.
  if (!inbox_.empty() || broken_) ScheduleDelivery();
}

// Queues the encoded frame and tries to send at once. On overflow or a send error the channel is
// marked broken and the close handler is deferred to the loop rather than run inside Send.
bool IpcChannel::Send(const IpcFrame& frame) {
  if (!open()) return false;
  std::string encoded;
  if (!IpcFrame_Encode(frame, encoded)) return false;
  // Once everything is sent, the buffer is reset so out_ does not keep growing with bytes already
  // gone.
  if (out_sent_ == out_.size()) {
    out_.clear();
    out_sent_ = 0;
  }
  if (out_.size() - out_sent_ + encoded.size() > kIpcMaxQueuedOutput) {
    MarkBroken();
    ScheduleDelivery();
    return false;
  }
  out_ += encoded;
  if (!Flush()) {
    MarkBroken();
    ScheduleDelivery();
    return false;
  }
  // Adds write interest while unsent bytes remain, so the loop resumes the flush.
  UpdateWatch();
  return true;
}

// Blocks in its own poll loop until a frame matching `want` arrives, the deadline passes or the
// connection ends. Frames that do not match stay queued in order, and keep holds the channel alive
// for the whole wait.
std::optional<IpcFrame> IpcChannel::WaitFor(const std::function<bool(const IpcFrame&)>& want,
                                            platform::Millis deadline,
                                            const platform::Clock& clock) {
  auto keep = shared_from_this();
  std::optional<IpcFrame> found;
  auto take = [&] {
    for (auto it = inbox_.begin(); it != inbox_.end(); ++it) {
      if (want(*it)) {
        inbox_bytes_ -= Size(*it);
        found = std::move(*it);
        inbox_.erase(it);
        return true;
      }
    }
    return false;
  };
  while (!take() && open()) {
    if (!Flush()) {
      MarkBroken();
      break;
    }
    int timeout = clock.pollTimeoutFor(deadline);
    pollfd p{fd_, static_cast<short>(POLLIN | (out_sent_ < out_.size() ? POLLOUT : 0)), 0};
    int n = ::poll(&p, 1, timeout);
    if (n < 0 && errno != EINTR) {
      MarkBroken();
      break;
    }
    // A timeout or an interrupted poll ends the wait only when the deadline has passed or the
    // timeout was zero; otherwise polling resumes.
    if (n <= 0) {
      if (timeout == 0 || clock.now() >= deadline) break;
      continue;
    }
    if ((p.revents & (POLLIN | POLLERR | POLLHUP)) && !ReadAvailable()) {
      MarkBroken();
      take();  // the awaited frame may have come just before the end
      break;
    }
  }
  // Frames left over and a detected end are handed to the handlers later from the loop, never from
  // inside WaitFor.
  if (!inbox_.empty() || broken_) ScheduleDelivery();
  UpdateWatch();
  return found;
}

// Can be called repeatedly, since fd_ becomes -1 and the watch and timer ids are zeroed. Queued
// frames are discarded and the close handler is not called here.
void IpcChannel::Close() {
  if (watch_ != 0) loop_.unwatchFd(watch_);
  watch_ = 0;
  if (delivery_timer_ != 0) loop_.stopTimer(delivery_timer_);
  delivery_timer_ = 0;
  if (fd_ >= 0) {
    // What the socket still takes reaches the peer before it sees the end.
    if (!broken_) Flush();
    ::close(fd_);
  }
  fd_ = -1;
  inbox_.clear();
  inbox_bytes_ = 0;
  on_frame_ = nullptr;
  on_close_ = nullptr;
}

// Writes first, then reads, then delivers; keep stops a handler that drops the last owner from
// freeing the channel mid-call.
void IpcChannel::OnReady(unsigned events) {
  auto keep = shared_from_this();
  if ((events & platform::kFdWrite) && !Flush()) MarkBroken();
  if ((events & platform::kFdRead) && open() && !ReadAvailable()) MarkBroken();
  DeliverQueued();
  UpdateWatch();
}

// True while the connection is usable. At most kReadSlice bytes are read per call, e.g. four full
// 64 KiB chunks, before returning to let the loop serve others.
bool IpcChannel::ReadAvailable() {
  char chunk[64 * 1024];
  std::size_t total = 0;
  while (total < kReadSlice) {
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) return false;  // end of the connection, or an error
    total += static_cast<std::size_t>(n);
    reader_.Feed(std::span<const char>(chunk, static_cast<std::size_t>(n)));
    while (auto frame = reader_.Next()) {
      inbox_bytes_ += Size(*frame);
      inbox_.push_back(std::move(*frame));
    }
    // A malformed or oversized frame ends the connection; so does a peer that
    // floods us with frames while a synchronous call waits for its answer.
    if (reader_.failed() || inbox_bytes_ > kIpcMaxQueuedInput) return false;
  }
  return true;
}

// True when everything is sent or the socket is full; false on an error or a zero-byte send.
// MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
bool IpcChannel::Flush() {
  while (out_sent_ < out_.size()) {
    ssize_t n =
        ::send(fd_, out_.data() + out_sent_, out_.size() - out_sent_, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      out_sent_ += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;
  }
  out_.clear();
  out_sent_ = 0;
  return true;
}

// A broken channel watches no events, so the loop stops reporting a dead socket.
void IpcChannel::UpdateWatch() {
  if (watch_ == 0) return;
  unsigned events = 0;
  if (!broken_) {
    events = platform::kFdRead;
    if (out_sent_ < out_.size()) events |= platform::kFdWrite;
  }
  loop_.setWatchEvents(watch_, events);
}

void IpcChannel::MarkBroken() {
  broken_ = true;
}

// A zero-delay one-shot timer, with at most one pending, so handlers run from the loop rather than
// inside the caller that found the data or the end.
void IpcChannel::ScheduleDelivery() {
  if (!started_ || fd_ < 0 || delivery_timer_ != 0) return;
  std::weak_ptr<IpcChannel> weak = weak_from_this();
  delivery_timer_ = loop_.startTimer(platform::Millis{0}, platform::TimerKind::OneShot,
                                     [weak](platform::TimerId) {
                                       if (auto self = weak.lock()) {
                                         self->delivery_timer_ = 0;
                                         self->DeliverQueued();
                                         self->UpdateWatch();
                                       }
                                     });
}

// on_close_ is moved out before Close clears the handlers and called after it, so the close is
// reported once and the handler sees a closed channel.
void IpcChannel::DeliverQueued() {
  auto keep = shared_from_this();
  while (!inbox_.empty() && started_ && fd_ >= 0) {
    IpcFrame frame = std::move(inbox_.front());
    inbox_.pop_front();
    inbox_bytes_ -= Size(frame);
    FrameHandler handler = on_frame_;  // the handler may close the channel and drop its own
    handler(std::move(frame));
  }
  if (broken_ && started_ && fd_ >= 0 && !close_reported_) {
    close_reported_ = true;
    CloseHandler handler = std::move(on_close_);
    Close();
    if (handler) handler();
  }
}

}  // namespace kv
