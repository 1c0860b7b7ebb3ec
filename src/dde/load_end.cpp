// The ends of loads and of windows, as the automation clients hear of them: the
// result of a transaction, the URL echo and the window close; see automation.h.
#include "access/browser_window.h"
#include "access/window_frame.h"
#include "access/window_title.h"
#include "dde/args.h"
#include "dde/automation.h"
#include "dde/notifier.h"
#include "dde/registrations.h"
#include "dde/shell.h"
#include "platform/event_loop.h"

namespace kv {

namespace {

void Poke(const std::string& application, std::string_view topic, std::string item) {
  if (application.empty()) return;  // nobody asked to be told
  Notifier_Send({application, std::string(topic), std::move(item), false, nullptr});
}

// A window opened for a request that failed goes again. Not now: the load that
// failed is still running its last step in that window.
void CloseLater(int window_id) {
  platform::eventLoop().startTimer(platform::Millis{0}, platform::TimerKind::OneShot,
                                   [window_id](platform::TimerId) {
                                     if (BrowserWindow* w = Window_ById(window_id)) {
                                       Dde_Shell().CloseWindow(w);
                                     }
                                   });
}

// The document shown under the URL the client gave for the file.
void ShowUnderUrl(BrowserWindow* window, const std::string& url) {
  DocumentStore& store = Window_Documents(window);
  Document* shown = store.Current();
  if (!shown || url.empty()) return;
  store.SetUrl(*shown, url);
  Window_SetTitle(window);
  if (window->frame) window->frame->RefreshFrame();
}

// Answers the window's transaction, whichever way its load ended.
void AnswerTransaction(BrowserWindow* window, int outcome) {
  int transaction = window->automation_request;
  int code = window->automation_result;
  window->automation_request = 0;
  window->automation_result = 0;
  // A progress client whose load never pushed a status (a cached document) is done
  // with too; one that was told its progress has already heard the end.
  if (auto it = Dde_Records().progress.find(window->window_id);
      it != Dde_Records().progress.end() && it->second.transaction == transaction) {
    Dde_ForgetProgress(window);
  }
  DdeRegistration* pending = Dde_FindRegistration(
      RegistrationKind::kPending,
      [transaction](const DdeRegistration& r) { return r.transaction == transaction; });
  if (!pending) return;
  if (outcome != 0 && pending->verb == kVerbShowFileResult) ShowUnderUrl(window, pending->url);
  if (outcome == 0 && pending->opened_window) CloseLater(window->window_id);
  int result = code < 0 ? code : window->window_id;
  Poke(pending->application, pending->verb,
       std::to_string(transaction) + "," + std::to_string(result));
  Dde_RemoveRegistration(pending);
}

}  // namespace

void Dde_LoadFinished(BrowserWindow* window, int outcome) {
  if (!Window_Exists(window) || window->automation_request == 0) return;
  AnswerTransaction(window, outcome);
}

void Dde_UrlEcho(BrowserWindow* window) {
  if (!Window_Exists(window)) return;
  DocumentStore& store = Window_Documents(window);
  Document* shown = store.Current();
  if (!shown) return;
  std::string item = Dde_Quote(store.Url(*shown)) + "," +
                     Dde_Quote(Format_Name(window->last_presented_format)) + "," +
                     std::to_string(window->window_id) + "," + Dde_Quote("");
  for (const auto& r : Dde_Records().list) {
    if (r->kind == RegistrationKind::kUrlEcho) Poke(r->application, r->verb, item);
  }
}

void Dde_WindowClosing(BrowserWindow* window) {
  if (!Window_Exists(window)) return;
  // Its loads were stopped and answered before; whatever still waits is answered
  // now, as a load that showed nothing.
  if (window->automation_request != 0) AnswerTransaction(window, 0);
  Dde_ForgetProgress(window);
  DdeRecords& records = Dde_Records();
  for (auto it = records.handshakes.begin(); it != records.handshakes.end();) {
    if (it->second.window_id == window->window_id) {
      platform::eventLoop().stopTimer(it->second.timer);
      it = records.handshakes.erase(it);
    } else {
      ++it;
    }
  }
  std::string item = std::to_string(window->window_id) + "," + (records.exiting ? "1" : "0");
  // The registrations stay: a program may unregister after the window went.
  for (const auto& r : records.list) {
    if (r->kind == RegistrationKind::kWindowClose && r->window_id == window->window_id) {
      Poke(r->application, r->verb, item);
    }
  }
}

}  // namespace kv
