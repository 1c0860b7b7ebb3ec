// Cooperative threads: every operation that may wait is a state function, and a
// thread is a stack of frames, each a state function with its data record.
//
// The scheduler gives one step (one call of the top frame's function) to one
// runnable thread at a time, round robin, newest thread first. A function returns
// the state it wants to be called in next; STATE_DONE pops its frame. A thread is
// blocked for up to three separate reasons (its own dialog, its window's modal call,
// a network wait); it runs again only when all of them are cleared. A thread being
// stepped is never freed during its step: destroying it then is deferred to the end.
//
// Everything here runs on the program's one OS thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kv {

struct BrowserWindow;

inline constexpr int STATE_INIT = 0;
inline constexpr int STATE_ABORT = -1;
inline constexpr int STATE_DONE = 0x7fff;

// Base of every frame's data record. The frame owns it and frees it when it is
// popped or aborted; a state function may free it earlier by resetting the slot.
struct FrameData {
  virtual ~FrameData() = default;
};
using FrameDataPtr = std::unique_ptr<FrameData>;

// The view of a frame's data as the record its state function expects.
template <typename T>
T& FrameData_As(FrameDataPtr& data) {
  return static_cast<T&>(*data);
}

using StateFn = int (*)(BrowserWindow* window, int state, FrameDataPtr& data);

struct AsyncFrame {
  StateFn fn = nullptr;
  int state = STATE_INIT;
  FrameDataPtr data;
};

// Why a thread is not runnable. The reasons are kept apart so that clearing one
// (the end of a modal call, say) never releases a thread that waits for another
// (a socket event).
enum AsyncBlock : unsigned {
  kBlockedSelf = 1u,    // Async_BlockThread: a modeless dialog answers for it
  kBlockedWindow = 2u,  // Async_BlockWindowThreads: a modal call holds its window
  kBlockedWait = 4u,    // parked on the event wait table
};

struct AsyncThread {
  int id = 0;
  BrowserWindow* window = nullptr;
  // The frame stack; back() is the top frame. Frames are individually allocated so
  // that a pointer returned by Async_PushFrame stays valid while the frame lives.
  std::vector<std::unique_ptr<AsyncFrame>> frames;
  unsigned blocked = 0;          // AsyncBlock bits
  bool destroy_pending = false;  // destroy when its current step ends
  bool dying = false;            // being destroyed now; further requests are ignored
};

void Async_Init();
AsyncThread* Async_CreateThread(StateFn fn, FrameDataPtr data, BrowserWindow* window);
// Only from inside a state function (or an abort call) of the running thread.
AsyncFrame* Async_PushFrame(StateFn fn, FrameDataPtr data);
int Async_Step();
AsyncThread* Async_CurrentThread();
BrowserWindow* Async_ThreadWindow(AsyncThread* thread);
void Async_DestroyThread(AsyncThread* thread);
void Async_DestroyWindowThreads(BrowserWindow* window);
void Async_BlockThread(AsyncThread* thread);
void Async_UnblockThread(AsyncThread* thread);
void Async_BlockWindowThreads(BrowserWindow* window);
void Async_UnblockWindowThreads(BrowserWindow* window);
bool Async_AnyThreads();
void Async_KillAll();
void Async_RunWhileIdle();

// A thread pointer handed out earlier may belong to a thread that has ended;
// these say whether it is still one of ours, and find a thread by its id.
bool Async_ThreadExists(const AsyncThread* thread);
AsyncThread* Async_ThreadById(int id);
// Threads in list order, newest first (for tests and diagnostics).
std::vector<AsyncThread*> Async_Threads();

// Called whenever a thread may have become runnable (created or unblocked), so the
// main loop can arrange for Async_Step to be called.
void Async_SetWakeHook(std::function<void()> hook);

// Sets or clears one blocking reason; the event wait table uses kBlockedWait.
void Async_SetBlocked(AsyncThread* thread, AsyncBlock reason, bool on);

// Deferred modal call: the record a thread posts to the hidden window so that a
// modal dialog runs outside any thread step.
struct ModalCall {
  BrowserWindow* window = nullptr;
  std::function<void()> callback;
};

// What the shell does around every deferred modal call: before it, stop the
// window's busy animation and disable every top-level window; after it, undo both.
struct ModalGuard {
  std::function<void(BrowserWindow*)> enter;
  std::function<void(BrowserWindow*)> leave;
};
void Async_SetModalGuard(ModalGuard guard);

// Blocks the window's threads and posts the call to the hidden window. The posting
// thread returns its next state and reads the answer once it runs again. Returns 0,
// or -1 when there is no hidden window to post to (nothing is blocked then).
int Async_PostModalCall(ModalCall call);
// The hidden window's handler of WM_RUN_MODAL. A call whose posting thread has ended
// meanwhile is not run (what it would write to is gone); the window's threads are
// unblocked either way.
void Async_RunModalCall(std::uintptr_t token);

}  // namespace kv
