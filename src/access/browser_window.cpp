// The window record and the window list; see browser_window.h.
#include "access/browser_window.h"

#include <algorithm>
#include <new>

#include "access/load_hooks.h"
#include "access/window_frame.h"
#include "core/async.h"
#include "core/error.h"
#include "core/error_log.h"
#include "core/messages.h"
#include "core/preferences.h"

namespace kv {

namespace {

// Program-wide window state. Window_Create inserts at the front of `list`, so it runs newest
// first, and erasing an entry frees its record. `next_id` goes back to 1 only in
// Window_DestroyAll. `store_factory` and `hooks` may both be empty, and callers fall back to
// defaults.
struct Windows {
  std::vector<std::unique_ptr<BrowserWindow>> list;  // newest first
  int next_id = 1;
  DocumentStoreFactory store_factory;
  LoadHooks* hooks = nullptr;
};

// A function-local static, built on first use, so every function here reaches the same record
// whatever order statics are initialised in.
Windows& W() {
  static Windows windows;
  return windows;
}

// The status module's way to a window's stack. It answers only while the record is still in the
// list, so a stale pointer gives null instead of a freed stack.
StatusStack* StackOf(BrowserWindow* window) {
  return Window_Exists(window) ? &window->status : nullptr;
}

// The core reaches the parts of the record it needs through these.
void InstallCoreSeams() {
  // Installed on the first Window_Create; later calls return at once.
  static bool installed = false;
  if (installed) return;
  installed = true;
  Status_SetResolver(StackOf);
  ErrorWindowHooks hooks;
  // Gives the result slot only while the window loads for an automation transaction (a nonzero
  // automation_request), otherwise null.
  hooks.automation_result = [](BrowserWindow* window) -> int* {
    if (!Window_Exists(window) || window->automation_request == 0) return nullptr;
    return &window->automation_result;
  };
  // Its result is what restore_animation later receives as `was_running`; with no frame it reports
  // false.
  hooks.stop_animation = [](BrowserWindow* window) {
    return Window_Exists(window) && window->frame && window->frame->StopAnimation();
  };
  hooks.restore_animation = [](BrowserWindow* window, bool was_running) {
    if (Window_Exists(window) && window->frame) window->frame->RestoreAnimation(was_running);
  };
  Error_SetWindowHooks(std::move(hooks));
}

// Each of the three reusable requests gets its fixed role here: the form post is a POST of the
// form type, and inline_images wants inline-image output. The presentation request keeps the
// LoadRequest_New defaults.
std::unique_ptr<BrowserWindow> NewRecord() {
  auto window = std::make_unique<BrowserWindow>();
  window->presentation = LoadRequest_New();
  window->form_post = LoadRequest_New();
  window->form_post->method = kMethodPost;
  window->form_post->post_type = Format_Atom(kFormPostType);
  window->inline_images = LoadRequest_New();
  window->inline_images->wanted_output = Format_Atom(kFormatInlineImage);
  return window;
}

}  // namespace

// With no hooks installed, a default-constructed LoadHooks stands in, so callers never test for
// null.
LoadHooks& Load_Hooks() {
  static LoadHooks nothing;
  return W().hooks ? *W().hooks : nothing;
}

void Load_SetHooks(LoadHooks* hooks) {
  W().hooks = hooks;
}

void Window_SetDocumentStoreFactory(DocumentStoreFactory factory) {
  W().store_factory = std::move(factory);
}

BrowserWindow* Window_Create() {
  InstallCoreSeams();
  Windows& w = W();
  BrowserWindow* raw = nullptr;
  try {
    std::unique_ptr<BrowserWindow> window = NewRecord();
    raw = window.get();
    // The factory may be absent or return null; a plain DocumentStore then keeps Window_Documents
    // able to dereference.
    window->documents = w.store_factory ? w.store_factory(raw) : nullptr;
    if (!window->documents) window->documents = std::make_unique<DocumentStore>();
    // Inserted only after every allocation succeeded, so a bad_alloc leaves the list untouched and
    // the unique_ptr frees the half-built record.
    w.list.insert(w.list.begin(), std::move(window));
  } catch (const std::bad_alloc&) {
    Error_Report(nullptr, kMsgOutOfMemory,
                 Messages_OutOfMemoryOperation(OutOfMemoryOperation::kCreateWindow,
                                               Prefs().use_japanese_dlgmsg));
    return nullptr;
  }
  // Ids only grow, so a destroyed window's id is not handed out again until Window_DestroyAll.
  raw->window_id = w.next_id++;
  return raw;
}

void Window_Destroy(BrowserWindow* window) {
  if (!Window_Exists(window)) return;
  // Threads stop first, so no step runs on the record while it is torn down.
  Async_DestroyWindowThreads(window);
  // Every step pops what it pushed when it is aborted; whatever is left still
  // counts program-wide, so it goes too, without drawing on a frame that goes.
  window->status.display = nullptr;
  Status_Clear(window);
  LoadHooks& hooks = Load_Hooks();
  hooks.WindowClosing(window);
  // The pointer is cleared before the frame is told, so anything reached from WindowDestroyed sees
  // a window without a frame.
  if (window->frame) {
    WindowFrame* frame = window->frame;
    window->frame = nullptr;
    frame->WindowDestroyed();
  }
  ErrorLog_Close(window);
  window->documents.reset();
  if (window->kept_connection.socket != -1) hooks.CloseKeptConnection(window);
  auto& list = W().list;
  auto it =
      std::find_if(list.begin(), list.end(), [window](const auto& w) { return w.get() == window; });
  // Erasing frees the record; `window` dangles from here on.
  if (it != list.end()) list.erase(it);
}

std::vector<BrowserWindow*> Window_List() {
  std::vector<BrowserWindow*> out;
  for (const auto& w : W().list)
    out.push_back(w.get());
  return out;
}

int Window_Count() {
  return static_cast<int>(W().list.size());
}

// Compares pointers without dereferencing them, so a pointer to a destroyed window is answered
// safely with false.
bool Window_Exists(const BrowserWindow* window) {
  if (window == nullptr) return false;
  for (const auto& w : W().list) {
    if (w.get() == window) return true;
  }
  return false;
}

BrowserWindow* Window_ById(int id) {
  for (const auto& w : W().list) {
    if (w->window_id == id) return w.get();
  }
  return nullptr;
}

void Window_DestroyAll() {
  // Each Window_Destroy erases the front record, so the loop ends when the list is empty.
  while (!W().list.empty())
    Window_Destroy(W().list.front().get());
  W().next_id = 1;
}

void Window_SetFrame(BrowserWindow* window, WindowFrame* frame) {
  if (!Window_Exists(window)) return;
  window->frame = frame;
  window->status.display = frame;
}

// No existence check: the caller must pass a live window.
DocumentStore& Window_Documents(BrowserWindow* window) {
  return *window->documents;
}

}  // namespace kv
