// Viewer programs, the hand-shake and requests that wait for an answer; see viewer.h.
#include "dde/viewer.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "access/browser_window.h"
#include "access/file_type.h"
#include "core/async.h"
#include "dde/args.h"
#include "dde/automation.h"
#include "dde/notifier.h"
#include "dde/registrations.h"
#include "ipc/registry.h"
#include "platform/event_loop.h"

namespace kv {

namespace {

// The longest a viewer may ask to take over its registration.
constexpr std::int32_t kHandshakeMaxSeconds = 24 * 3600;

// The `answer` pointer is owned by the caller. Callers pass a field of their own frame data, so it
// lives at least as long as this frame.
struct RequestData : FrameData {
  std::string application;
  std::string topic;
  std::string item;
  IpcResult* answer = nullptr;
  // Where the answer lands; a thread that is gone when it comes no longer holds it.
  std::shared_ptr<std::optional<IpcResult>> box;
};

// INIT sends the notice, blocks the thread and returns state 1. Each later run checks the box and
// either blocks again or moves the answer into *answer. On abort the frame ends, and with it the
// only strong reference to the box.
int RequestStep(BrowserWindow*, int state, FrameDataPtr& data) {
  if (state == STATE_ABORT) return STATE_DONE;
  auto& d = FrameData_As<RequestData>(data);
  AsyncThread* thread = Async_CurrentThread();
  if (state == STATE_INIT) {
    d.box = std::make_shared<std::optional<IpcResult>>();
    std::weak_ptr<std::optional<IpcResult>> box = d.box;
    int thread_id = thread->id;
    Notice notice{d.application, d.topic, d.item, true, nullptr};
    // The callback holds only a weak pointer and a thread id, never the frame. An answer that
    // arrives after the frame is gone fails to lock the box and is dropped.
    notice.answered = [box, thread_id](const IpcResult& result) {
      auto landed = box.lock();
      if (!landed) return;
      *landed = result;
      // The thread is looked up by id when the answer arrives, so a thread destroyed meanwhile is
      // not touched.
      if (AsyncThread* waiting = Async_ThreadById(thread_id)) Async_UnblockThread(waiting);
    };
    Notifier_Send(std::move(notice));  // answers always come later, from the loop
    Async_BlockThread(thread);
    return 1;
  }
  if (!d.box->has_value()) {  // woken for something else: wait on
    Async_BlockThread(thread);
    return 1;
  }
  *d.answer = std::move(**d.box);
  return STATE_DONE;
}

// This returns the viewer registration whose type matches, as picked by Dde_FindRegistration, or
// null.
DdeRegistration* ViewerRegistration(FormatAtom type) {
  return Dde_FindRegistration(RegistrationKind::kViewer,
                              [type](const DdeRegistration& r) { return r.type == type; });
}

// It yields nothing for a failed request or for data that Dde_ReadNumber rejects.
std::optional<std::int32_t> NumberOf(const IpcResult& answer) {
  if (answer.status != IpcStatus::kOk) return std::nullopt;
  return Dde_ReadNumber(answer.data);
}

// The hand-shake.
struct RegisterNowData : FrameData {
  std::string application;
  bool* registered = nullptr;
  // This is the key of this hand-shake's record in Dde_Records().handshakes. It stays 0 until the
  // INIT state takes an id.
  int transaction = 0;
  IpcResult answer;
};

// The call does nothing when the record is already gone, for example after a time-out. A timer id
// of 0 means no timer was started.
void EndHandshake(int transaction) {
  DdeRecords& r = Dde_Records();
  auto it = r.handshakes.find(transaction);
  if (it == r.handshakes.end()) return;
  if (it->second.timer != 0) platform::eventLoop().stopTimer(it->second.timer);
  r.handshakes.erase(it);
}

// This runs from the timer, which has already fired, so the timer is not stopped. Destroying the
// window's threads aborts the waiting RegisterNowStep, whose EndHandshake then finds no record.
void HandshakeTimedOut(int transaction) {
  DdeRecords& r = Dde_Records();
  auto it = r.handshakes.find(transaction);
  if (it == r.handshakes.end()) return;
  int window_id = it->second.window_id;
  r.handshakes.erase(it);
  if (BrowserWindow* window = Window_ById(window_id)) Async_DestroyWindowThreads(window);
}

// States: INIT records the hand-shake and pushes the request frame (state 1). State 1 reads the
// viewer's answer and starts the timer. State 2 waits for the record to disappear.
int RegisterNowStep(BrowserWindow* window, int state, FrameDataPtr& data) {
  auto& d = FrameData_As<RegisterNowData>(data);
  if (state == STATE_ABORT) {
    EndHandshake(d.transaction);
    return STATE_DONE;
  }
  if (state == STATE_INIT) {
    // The id is taken now: other transactions may start while the viewer answers.
    d.transaction = Dde_AdvanceTransaction();
    // A timer of 0 means none yet, and done starts false.
    Dde_Records().handshakes[d.transaction] = Handshake{window->window_id, 0, false};
    Dde_PushRequest(d.application, "WWW_RegisterNow",
                    Dde_Quote(Dde_ServiceName()) + "," + std::to_string(d.transaction), &d.answer);
    return 1;
  }
  DdeRecords& r = Dde_Records();
  auto it = r.handshakes.find(d.transaction);
  // A time-out destroys the threads instead of resuming them. So in state 2 a missing record means
  // the hand-shake ended in some other way, and that is reported as registered.
  if (state == 2) {
    // Woken while the viewer still has time (by the end of a modal call, say).
    if (it != r.handshakes.end()) {
      Async_BlockWindowThreads(window);
      return 2;
    }
    *d.registered = true;
    return STATE_DONE;
  }
  std::optional<std::int32_t> seconds = NumberOf(d.answer);
  // This path handles a failed or non-numeric answer, or a record that is gone or marked done.
  // Only a record marked done yields true. For example, a failed request with no done mark yields
  // false.
  if (it == r.handshakes.end() || it->second.done || !seconds) {
    bool done = it != r.handshakes.end() && it->second.done;
    EndHandshake(d.transaction);
    *d.registered = done;
    return STATE_DONE;
  }
  // The seconds are clamped to the range 0 to 24 hours and multiplied in 64 bits. For example,
  // 100000 becomes 86400, which gives 86,400,000 ms. A negative answer becomes 0, so the timer
  // fires at once.
  std::int64_t ms = std::clamp<std::int32_t>(*seconds, 0, kHandshakeMaxSeconds) * 1000LL;
  int transaction = d.transaction;
  it->second.timer = platform::eventLoop().startTimer(
      platform::Millis{ms}, platform::TimerKind::OneShot,
      [transaction](platform::TimerId) { HandshakeTimedOut(transaction); });
  // Every thread of the window waits, not just this one. They wait until the record is removed or
  // the timer destroys them.
  Async_BlockWindowThreads(window);
  return 2;
}

struct ViewDocCacheData : FrameData {
  std::string application;
  std::string item;
  int* shown = nullptr;
  IpcResult answer;
};

int ViewDocCacheStep(BrowserWindow*, int state, FrameDataPtr& data) {
  if (state == STATE_ABORT) return STATE_DONE;
  auto& d = FrameData_As<ViewDocCacheData>(data);
  if (state == STATE_INIT) {
    // With no viewer registered, the document counts as shown (1) and nothing is sent.
    if (d.application.empty()) {
      *d.shown = 1;
      return STATE_DONE;
    }
    Dde_PushRequest(d.application, "WWW_ViewDocCache", d.item, &d.answer);
    return 1;
  }
  *d.shown = NumberOf(d.answer).value_or(0);
  return STATE_DONE;
}

struct QueryViewerData : FrameData {
  std::string application;
  std::string item;
  std::string* file_name = nullptr;
  IpcResult answer;
};

int QueryViewerStep(BrowserWindow*, int state, FrameDataPtr& data) {
  if (state == STATE_ABORT) return STATE_DONE;
  auto& d = FrameData_As<QueryViewerData>(data);
  if (state == STATE_INIT) {
    // With no viewer, or on failure, *file_name keeps its value. An empty name also leaves it
    // unchanged.
    if (d.application.empty()) return STATE_DONE;
    Dde_PushRequest(d.application, "WWW_QueryViewer", d.item, &d.answer);
    return 1;
  }
  if (d.answer.status != IpcStatus::kOk) return STATE_DONE;
  std::string_view text = d.answer.data;
  // Trailing NUL bytes are stripped before the first argument is parsed as a string.
  while (!text.empty() && text.back() == '\0')
    text.remove_suffix(1);
  DdeArgs args(text);
  std::optional<std::string> name = args.String();
  if (name && !name->empty()) *d.file_name = std::move(*name);
  return STATE_DONE;
}

}  // namespace

void Dde_PushRequest(std::string application, std::string topic, std::string item,
                     IpcResult* answer) {
  auto data = std::make_unique<RequestData>();
  data->application = std::move(application);
  data->topic = std::move(topic);
  data->item = std::move(item);
  data->answer = answer;
  // The frame runs on the current thread. *answer must stay valid until the frame ends.
  Async_PushFrame(RequestStep, std::move(data));
}

bool Dde_ViewerAlive(std::string_view application) {
  return !application.empty() && Ipc_ServiceRegistered(application);
}

bool Dde_ViewerRegistered(FormatAtom type) {
  DdeRegistration* r = ViewerRegistration(type);
  if (!r) return false;
  if (Dde_ViewerAlive(r->application)) return true;
  // Checking the registration removes it when its program no longer answers. Removing it also
  // forgets the viewer on the type.
  Dde_RemoveRegistration(r);
  Dde_ForgetViewerType(type);
  return false;
}

std::string Dde_ViewerOf(FormatAtom type) {
  DdeRegistration* r = ViewerRegistration(type);
  return r ? r->application : std::string();
}

void Dde_ForgetViewerType(FormatAtom type) {
  FileType* record = FileType_ByAtom(type);
  if (!record) return;
  // A type that exists only because of a viewer registration is removed entirely. Any other type
  // only loses its service name and flags.
  if (record->dde_only) {
    FileType_Remove(record);
  } else {
    record->dde_service.clear();
    record->dde_flags = 0;
  }
}

void Dde_PushRegisterNow(BrowserWindow*, std::string application, bool* registered) {
  auto data = std::make_unique<RegisterNowData>();
  data->application = std::move(application);
  data->registered = registered;
  Async_PushFrame(RegisterNowStep, std::move(data));
}

void Dde_PushViewDocCache(BrowserWindow* window, std::string url, FormatAtom type, int* shown) {
  auto data = std::make_unique<ViewDocCacheData>();
  data->application = Dde_ViewerOf(type);
  // The item is the quoted URL, a comma, then the window id. The id is 0 when the window no longer
  // exists.
  data->item = Dde_Quote(url) + "," + std::to_string(Window_Exists(window) ? window->window_id : 0);
  data->shown = shown;
  Async_PushFrame(ViewDocCacheStep, std::move(data));
}

void Dde_PushQueryViewer(std::string url, FormatAtom type, std::string* file_name) {
  auto data = std::make_unique<QueryViewerData>();
  data->application = Dde_ViewerOf(type);
  data->item = Dde_Quote(url) + "," + Dde_Quote(Format_Name(type));
  data->file_name = file_name;
  Async_PushFrame(QueryViewerStep, std::move(data));
}

void Dde_ViewDocFile(std::string_view file, std::string_view url, FormatAtom type, int window_id) {
  std::string application = Dde_ViewerOf(type);
  if (application.empty()) return;
  // This is a one-way notice: no answer is awaited and no callback is set.
  Notifier_Send({application, "WWW_ViewDocFile",
                 Dde_Quote(file) + "," + Dde_Quote(url) + "," + Dde_Quote(Format_Name(type)) + "," +
                     std::to_string(window_id),
                 false, nullptr});
}

}  // namespace kv
