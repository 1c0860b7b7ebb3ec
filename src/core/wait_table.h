// The event wait table: where a thread parks until the network layer reports an
// event for its socket, or an asynchronous request (a host look-up) completes.
//
// 32 slots, searched from slot 0 up. A slot holds its result from delivery until the
// thread takes it; taking a result that has not been delivered yet answers
// "not yet", and waiting again on the same socket reuses the slot. Parking uses its
// own blocking reason, so only a delivery (or a time-out) releases the thread.
#pragma once

#include <array>
#include <cstdint>

#include "platform/clock.h"

namespace kv {

struct AsyncThread;

inline constexpr std::uint32_t WAIT_TIMED_OUT = 0xABADFACE;
inline constexpr int kEventWaitSlots = 32;

struct EventWait {
  int socket = -1;  // -1: not waiting on a socket
  int handle = 0;   // 0: not waiting on a request
  AsyncThread* thread = nullptr;
  std::uint32_t result = 0;
  bool delivered = false;
};

using EventWaitTable = std::array<EventWait, kEventWaitSlots>;

enum class WaitTake {
  kTaken,   // the result was copied out and the slot freed
  kNotYet,  // the slot exists but nothing has been delivered; wait again
  kNoSlot,  // nobody waits on that socket or handle; `out` is untouched
};

// Marks every slot free (start-up).
void Wait_Init();
// Park the running thread. 0 on success; -1 when there is no running thread or all
// 32 slots are taken (the caller fails its operation as a network error).
int Wait_OnSocket(int socket);
int Wait_OnAsyncHandle(int handle);
WaitTake Wait_TakeSocketResult(int socket, std::uint32_t* out);
WaitTake Wait_TakeHandleResult(int handle, std::uint32_t* out);
// Frees the socket's slot without reading it and stops its time-out.
void Wait_CancelSocket(int socket);
void Wait_CancelHandle(int handle);
// Deliveries (the hidden window's message handlers). Unknown sockets and handles
// are dropped; a second delivery before the thread reads overwrites the first.
int Wait_SocketEvent(int socket, std::uint32_t word);
int Wait_HandleDone(int handle, std::uint32_t word);
// Delivers WAIT_TIMED_OUT to the thread waiting on `socket`.
void Wait_TimeoutProc(int socket);

// The connect time-out: a one-shot timer per socket that calls Wait_TimeoutProc.
// Starting it again replaces the earlier one.
void Wait_StartTimeout(int socket, platform::Millis after);
void Wait_StopTimeout(int socket);

// Frees every slot the thread holds (its destruction).
void Wait_ReleaseThread(const AsyncThread* thread);
// For tests and diagnostics.
const EventWaitTable& Wait_Table();

}  // namespace kv
