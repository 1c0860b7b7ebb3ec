// The event wait table; see wait_table.h.
#include "core/wait_table.h"

#include <map>

#include "core/async.h"
#include "platform/event_loop.h"

namespace kv {

namespace {

// Every slot of the table; a slot is free while its socket is -1 and its handle is 0, which is
// what a default EventWait holds.
EventWaitTable table;
// At most one pending time-out timer per socket number; an entry goes when its timer fires or is
// stopped.
std::map<int, platform::TimerId> timeouts;

bool IsFree(const EventWait& slot) {
  return slot.socket == -1 && slot.handle == 0;
}

EventWait* FindSocket(int socket) {
  for (auto& slot : table) {
    if (slot.socket == socket && socket != -1) return &slot;
  }
  return nullptr;
}

EventWait* FindHandle(int handle) {
  for (auto& slot : table) {
    if (slot.handle == handle && handle != 0) return &slot;
  }
  return nullptr;
}

void Free(EventWait& slot) {
  slot = EventWait{};
}

// Fills a slot with the wait and blocks the running thread; the thread stays blocked until Deliver
// clears the same blocking reason.
int Park(EventWait* existing, int socket, int handle) {
  AsyncThread* thread = Async_CurrentThread();
  if (!thread) return -1;
  EventWait* slot = nullptr;
  // A slot is reused only by the thread that owns it and only while nothing is delivered;
  // otherwise the first free slot from slot 0 up is taken.
  if (existing && existing->thread == thread && !existing->delivered) {
    slot = existing;  // waiting again after "not yet"
  } else {
    for (auto& s : table) {
      if (IsFree(s)) {
        slot = &s;
        break;
      }
    }
  }
  // All 32 slots are in use.
  if (!slot) return -1;
  slot->socket = socket;
  slot->handle = handle;
  slot->thread = thread;
  // Clearing the result and the flag keeps an earlier answer from being taken for this wait.
  slot->result = 0;
  slot->delivered = false;
  Async_SetBlocked(thread, kBlockedWait, true);
  return 0;
}

// On a delivered slot the result is copied out and the slot is freed, so the next Park finds it
// free.
WaitTake Take(EventWait* slot, std::uint32_t* out) {
  if (!slot) return WaitTake::kNoSlot;
  if (!slot->delivered) return WaitTake::kNotYet;
  if (out) *out = slot->result;
  Free(*slot);
  return WaitTake::kTaken;
}

// A later delivery overwrites the stored result. The answer is 0 even when no slot matches.
int Deliver(EventWait* slot, std::uint32_t word) {
  if (!slot) return 0;
  slot->result = word;
  slot->delivered = true;
  Async_SetBlocked(slot->thread, kBlockedWait, false);
  return 0;
}

}  // namespace

void Wait_Init() {
  for (auto& slot : table)
    Free(slot);
  // Timers are stopped only when an event loop exists, but the map is cleared either way.
  if (platform::hasEventLoop()) {
    for (auto& [socket, timer] : timeouts)
      platform::eventLoop().stopTimer(timer);
  }
  timeouts.clear();
}

int Wait_OnSocket(int socket) {
  if (socket == -1) return -1;
  return Park(FindSocket(socket), socket, 0);
}

int Wait_OnAsyncHandle(int handle) {
  if (handle == 0) return -1;
  return Park(FindHandle(handle), -1, handle);
}

WaitTake Wait_TakeSocketResult(int socket, std::uint32_t* out) {
  return Take(FindSocket(socket), out);
}

WaitTake Wait_TakeHandleResult(int handle, std::uint32_t* out) {
  return Take(FindHandle(handle), out);
}

void Wait_CancelSocket(int socket) {
  // The wait is over, so its time-out must not fire into a later wait on the same
  // socket number.
  if (timeouts.count(socket)) Wait_StopTimeout(socket);
  if (EventWait* slot = FindSocket(socket)) Free(*slot);
}

void Wait_CancelHandle(int handle) {
  if (EventWait* slot = FindHandle(handle)) Free(*slot);
}

int Wait_SocketEvent(int socket, std::uint32_t word) {
  return Deliver(FindSocket(socket), word);
}

int Wait_HandleDone(int handle, std::uint32_t word) {
  return Deliver(FindHandle(handle), word);
}

// A time-out takes the same path as a real event, with WAIT_TIMED_OUT as the result word.
void Wait_TimeoutProc(int socket) {
  Deliver(FindSocket(socket), WAIT_TIMED_OUT);
}

void Wait_StartTimeout(int socket, platform::Millis after) {
  // Stopping first keeps at most one timer per socket.
  Wait_StopTimeout(socket);
  timeouts[socket] = platform::eventLoop().startTimer(after, platform::TimerKind::OneShot,
                                                      [socket](platform::TimerId) {
                                                        // The entry goes before delivery, so a later
                                                        // Wait_StopTimeout does not stop a timer that has
                                                        // already fired.
                                                        timeouts.erase(socket);
                                                        Wait_TimeoutProc(socket);
                                                      });
}

void Wait_StopTimeout(int socket) {
  auto it = timeouts.find(socket);
  if (it == timeouts.end()) return;
  platform::eventLoop().stopTimer(it->second);
  timeouts.erase(it);
}

void Wait_ReleaseThread(const AsyncThread* thread) {
  for (auto& slot : table) {
    if (!IsFree(slot) && slot.thread == thread) {
      // A socket wait's pending time-out is stopped so it cannot deliver into a later wait on that
      // socket number.
      if (slot.socket != -1) Wait_StopTimeout(slot.socket);
      Free(slot);
    }
  }
}

const EventWaitTable& Wait_Table() {
  return table;
}

}  // namespace kv
