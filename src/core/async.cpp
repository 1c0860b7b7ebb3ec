// The cooperative thread scheduler; see async.h.
#include "core/async.h"

#include <algorithm>
#include <map>

#include "core/hidden_window.h"
#include "core/wait_table.h"
#include "platform/event_loop.h"

namespace kv {

namespace {

// A posted modal call with the id of the thread that posted it, or 0 when it was posted outside
// any thread step; the id is looked up again when the call runs, to see whether the poster still
// exists.
struct PendingModal {
  ModalCall call;
  int thread_id = 0;
};

struct Scheduler {
  // Newest thread first.
  std::vector<std::unique_ptr<AsyncThread>> threads;
  // Where the next round-robin search starts; null makes Async_Step start again at the front of
  // the list.
  AsyncThread* cursor = nullptr;
  // The thread whose frames are being called: the stepped thread, or during a
  // destruction the thread being destroyed.
  AsyncThread* running = nullptr;
  // The thread whose step is in progress; it must survive until the step ends.
  AsyncThread* stepping = nullptr;
  // Set by Async_KillAll during a step; every thread is destroyed once that step has ended.
  bool kill_all = false;
  int next_id = 1;
  std::function<void()> wake;
  ModalGuard modal_guard;
  std::map<std::uintptr_t, PendingModal> modal_calls;
  // Tokens start at 1 and only grow, so each posted call has its own key in modal_calls.
  std::uintptr_t next_modal_token = 1;
};

// The scheduler is a function-local static, built on first use and shared by every function here.
Scheduler& S() {
  static Scheduler scheduler;
  return scheduler;
}

std::ptrdiff_t IndexOf(const AsyncThread* thread) {
  auto& list = S().threads;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == thread) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

// Null for the last thread or for one not in the list; the step that stores it as the cursor then
// wraps to the front.
AsyncThread* NextInList(const AsyncThread* thread) {
  std::ptrdiff_t i = IndexOf(thread);
  auto& list = S().threads;
  if (i < 0 || static_cast<std::size_t>(i) + 1 >= list.size()) return nullptr;
  return list[static_cast<std::size_t>(i) + 1].get();
}

void Wake() {
  if (S().wake) S().wake();
}

void EraseFrame(AsyncThread* thread, AsyncFrame* frame) {
  auto& frames = thread->frames;
  auto it = std::find_if(frames.begin(), frames.end(),
                         [frame](const auto& f) { return f.get() == frame; });
  if (it != frames.end()) frames.erase(it);
}

// Aborts every frame of `thread` from the top down and frees the thread.
void DestroyNow(AsyncThread* thread) {
  Scheduler& s = S();
  // Marked first, so that abort calls which ask to destroy this thread again, directly or through
  // its window, are ignored.
  thread->dying = true;
  AsyncThread* saved = s.running;
  // Abort calls may push frames, and Async_PushFrame pushes onto the running thread, so this
  // thread stands in for whatever was running until the end.
  s.running = thread;
  while (!thread->frames.empty()) {
    AsyncFrame* frame = thread->frames.back().get();
    if (frame->state == STATE_INIT) {
      // A frame that never ran is called once as it would have been, so that what
      // its creator handed over in the data is taken up and then released by abort.
      frame->state = frame->fn(thread->window, STATE_INIT, frame->data);
      if (thread->frames.back().get() != frame) continue;  // it pushed a frame
    }
    // A frame that finished during its late init call gets no abort call.
    if (frame->state != STATE_DONE) frame->fn(thread->window, STATE_ABORT, frame->data);
    EraseFrame(thread, frame);
  }
  Wait_ReleaseThread(thread);
  std::ptrdiff_t i = IndexOf(thread);
  // The cursor moves past the thread while it is still in the list, because NextInList needs its
  // index.
  if (s.cursor == thread) s.cursor = NextInList(thread);
  s.running = saved;
  if (i >= 0) s.threads.erase(s.threads.begin() + i);
}

// The first thread in [from, to) that is neither blocked, pending destruction nor being destroyed.
AsyncThread* FirstRunnable(std::size_t from, std::size_t to) {
  auto& list = S().threads;
  for (std::size_t i = from; i < to; ++i) {
    if (list[i]->blocked == 0 && !list[i]->destroy_pending && !list[i]->dying) {
      return list[i].get();
    }
  }
  return nullptr;
}

// The list is searched afresh after each destruction, because DestroyNow erases the thread and its
// abort calls may destroy others; threads already dying are skipped so none is entered twice.
void DestroyAll() {
  Scheduler& s = S();
  for (;;) {
    auto it =
        std::find_if(s.threads.begin(), s.threads.end(), [](const auto& t) { return !t->dying; });
    if (it == s.threads.end()) break;
    DestroyNow(it->get());
  }
  s.cursor = nullptr;
}

}  // namespace

void Async_Init() {
  Scheduler& s = S();
  // Left-over threads (only tests start twice) are dropped without abort calls.
  s.threads.clear();
  s.cursor = nullptr;
  s.running = nullptr;
  s.stepping = nullptr;
  s.kill_all = false;
  s.next_id = 1;
  s.modal_calls.clear();
}

AsyncThread* Async_CreateThread(StateFn fn, FrameDataPtr data, BrowserWindow* window) {
  if (!fn) return nullptr;
  Scheduler& s = S();
  auto thread = std::make_unique<AsyncThread>();
  thread->id = s.next_id++;
  thread->window = window;
  auto frame = std::make_unique<AsyncFrame>();
  frame->fn = fn;
  frame->data = std::move(data);
  thread->frames.push_back(std::move(frame));
  AsyncThread* raw = thread.get();
  // Inserted at the front: creating A and then B gives the list B, A.
  s.threads.insert(s.threads.begin(), std::move(thread));
  Wake();
  return raw;
}

AsyncFrame* Async_PushFrame(StateFn fn, FrameDataPtr data) {
  AsyncThread* thread = S().running;
  if (!thread || !fn) return nullptr;
  auto frame = std::make_unique<AsyncFrame>();
  frame->fn = fn;
  frame->data = std::move(data);
  AsyncFrame* raw = frame.get();
  thread->frames.push_back(std::move(frame));
  return raw;
}

int Async_Step() {
  Scheduler& s = S();
  if (s.stepping || s.running) return 0;  // never a step inside a step
  if (!s.cursor && !s.threads.empty()) s.cursor = s.threads.front().get();
  if (!s.cursor) return 0;

  // The search runs from the cursor to the end, then wraps around; with the list C, B, A and the
  // cursor at B, it tries B, then A, then C. A cursor not found in the list counts as index 0.
  std::size_t at = static_cast<std::size_t>(std::max<std::ptrdiff_t>(IndexOf(s.cursor), 0));
  AsyncThread* thread = FirstRunnable(at, s.threads.size());
  if (!thread) thread = FirstRunnable(0, at);
  if (!thread) return 0;

  s.running = thread;
  s.stepping = thread;
  // The frame pointer stays valid even if the function pushes, because frames are allocated one by
  // one.
  AsyncFrame* frame = thread->frames.back().get();
  frame->state = frame->fn(thread->window, frame->state, frame->data);
  // The function may have pushed a frame; a finished frame is unlinked from
  // wherever it is, so a pushed frame returns to the finished frame's caller.
  if (frame->state == STATE_DONE) EraseFrame(thread, frame);

  // The cursor is advanced before any destruction below, since NextInList needs the thread still
  // listed.
  s.cursor = NextInList(thread);
  if (thread->frames.empty() || thread->destroy_pending) {
    s.stepping = nullptr;
    DestroyNow(thread);
  }
  // A kill requested during the step waits until the stepped thread has been handled.
  if (s.kill_all) {
    s.kill_all = false;
    s.stepping = nullptr;
    DestroyAll();
  }
  s.stepping = nullptr;
  s.running = nullptr;
  return 1;
}

AsyncThread* Async_CurrentThread() {
  return S().running;
}

BrowserWindow* Async_ThreadWindow(AsyncThread* thread) {
  return thread ? thread->window : nullptr;
}

bool Async_ThreadExists(const AsyncThread* thread) {
  return thread && IndexOf(thread) >= 0;
}

AsyncThread* Async_ThreadById(int id) {
  for (auto& t : S().threads) {
    if (t->id == id) return t.get();
  }
  return nullptr;
}

std::vector<AsyncThread*> Async_Threads() {
  std::vector<AsyncThread*> out;
  for (auto& t : S().threads)
    out.push_back(t.get());
  return out;
}

void Async_DestroyThread(AsyncThread* thread) {
  Scheduler& s = S();
  if (!Async_ThreadExists(thread) || thread->dying) return;
  // A thread in the middle of its step, or one whose frames are being called, is only marked;
  // Async_Step destroys it when the step ends.
  if (thread == s.stepping || thread == s.running) {
    thread->destroy_pending = true;
    return;
  }
  DestroyNow(thread);
}

void Async_DestroyWindowThreads(BrowserWindow* window) {
  // An abort call may destroy other threads of the same window, so the list is
  // searched afresh after every destruction instead of being walked once.
  for (;;) {
    AsyncThread* victim = nullptr;
    for (auto& t : S().threads) {
      if (t->window == window && !t->dying && !t->destroy_pending) {
        victim = t.get();
        break;
      }
    }
    if (!victim) return;
    Async_DestroyThread(victim);
  }
}

void Async_SetBlocked(AsyncThread* thread, AsyncBlock reason, bool on) {
  if (!Async_ThreadExists(thread)) return;
  unsigned before = thread->blocked;
  if (on) {
    thread->blocked |= reason;
  } else {
    thread->blocked &= ~static_cast<unsigned>(reason);
  }
  // Wake fires only when the last reason clears: with blocked at kBlockedWindow|kBlockedWait (6),
  // clearing the window bit leaves 4 and wakes nothing.
  if (before != 0 && thread->blocked == 0) Wake();
}

void Async_BlockThread(AsyncThread* thread) {
  Async_SetBlocked(thread, kBlockedSelf, true);
}

void Async_UnblockThread(AsyncThread* thread) {
  Async_SetBlocked(thread, kBlockedSelf, false);
}

void Async_BlockWindowThreads(BrowserWindow* window) {
  for (auto& t : S().threads) {
    if (t->window == window) Async_SetBlocked(t.get(), kBlockedWindow, true);
  }
}

void Async_UnblockWindowThreads(BrowserWindow* window) {
  for (auto& t : S().threads) {
    if (t->window == window) Async_SetBlocked(t.get(), kBlockedWindow, false);
  }
}

bool Async_AnyThreads() {
  return !S().threads.empty();
}

void Async_KillAll() {
  Scheduler& s = S();
  if (s.stepping || s.running) {
    s.kill_all = true;
    return;
  }
  DestroyAll();
}

void Async_RunWhileIdle() {
  // Steps run until input is waiting or no thread was runnable; without an event loop, only the
  // second stops it.
  while (!platform::hasEventLoop() || !platform::eventLoop().inputWaiting()) {
    if (Async_Step() != 1) return;
  }
}

void Async_SetWakeHook(std::function<void()> hook) {
  S().wake = std::move(hook);
}

void Async_SetModalGuard(ModalGuard guard) {
  S().modal_guard = std::move(guard);
}

int Async_PostModalCall(ModalCall call) {
  Scheduler& s = S();
  // Nothing is blocked or stored when there is no hidden window.
  if (!HiddenWindow_Exists()) return -1;
  AsyncThread* poster = s.running;
  std::uintptr_t token = s.next_modal_token++;
  BrowserWindow* window = call.window;
  s.modal_calls[token] = PendingModal{std::move(call), poster ? poster->id : 0};
  // The window's threads stay blocked until Async_RunModalCall for this token has run.
  Async_BlockWindowThreads(window);
  HiddenWindow_Post(WM_RUN_MODAL, 0, static_cast<std::intptr_t>(token));
  return 0;
}

void Async_RunModalCall(std::uintptr_t token) {
  Scheduler& s = S();
  auto it = s.modal_calls.find(token);
  if (it == s.modal_calls.end()) return;
  // The record is taken out of the map before the callback runs, so a callback that posts another
  // call only adds a new entry.
  PendingModal pending = std::move(it->second);
  s.modal_calls.erase(it);
  BrowserWindow* window = pending.call.window;
  // A call posted outside any thread always runs.
  bool poster_alive = pending.thread_id == 0 || Async_ThreadById(pending.thread_id) != nullptr;
  if (poster_alive) {
    if (s.modal_guard.enter) s.modal_guard.enter(window);
    if (pending.call.callback) pending.call.callback();
    if (s.modal_guard.leave) s.modal_guard.leave(window);
  }
  // The window's threads are unblocked even when the call was skipped, so they never stay blocked
  // by it.
  Async_UnblockWindowThreads(window);
}

}  // namespace kv
