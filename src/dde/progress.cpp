// Progress notifications; see progress.h.
#include "dde/progress.h"

#include "access/browser_window.h"
#include "core/async.h"
#include "dde/args.h"
#include "dde/notifier.h"
#include "dde/registrations.h"

namespace kv {

namespace {

// Null when the window no longer exists or nobody follows its progress.
ProgressClient* ClientOf(BrowserWindow* window) {
  if (!Window_Exists(window)) return nullptr;
  auto& progress = Dde_Records().progress;
  auto it = progress.find(window->window_id);
  return it == progress.end() ? nullptr : &it->second;
}

void Poke(const ProgressClient& client, std::string_view topic, std::string item) {
  Notifier_Send({client.application, std::string(topic), std::move(item), false, nullptr});
}

// The program answered a progress report with a non-zero number: the load stops.
void Cancel(int window_id, int transaction) {
  BrowserWindow* window = Window_ById(window_id);
  ProgressClient* client = ClientOf(window);
  // A late answer for an earlier transaction must not stop a later operation of the window.
  if (!client || client->transaction != transaction) return;  // long over
  Poke(*client, "WWW_EndProgress", std::to_string(transaction));
  // The client is forgotten before the window's threads are destroyed.
  Dde_ForgetProgress(window);
  Async_DestroyWindowThreads(window);
}

// The window's status stack calls these; each call looks the client up again, so a forgotten
// client silences it.
class Sink final : public StatusProgressSink {
 public:
  void BeginProgress(BrowserWindow* window, std::string_view, std::string_view text) override {
    ProgressClient* client = ClientOf(window);
    if (!client) return;
    // begun allows the progress reports and the end notice that follow.
    client->begun = true;
    std::string txn = std::to_string(client->transaction);
    Poke(*client, "WWW_BeginProgress", txn + "," + Dde_Quote(text));
    // The range is always 100 because reports carry a percentage; SetProgressRange is therefore
    // ignored.
    Poke(*client, "WWW_SetProgressRange", txn + ",100");
  }

  void SetProgressRange(BrowserWindow*, std::string_view, int) override {}

  void MakingProgress(BrowserWindow* window, std::string_view, std::string_view text,
                      int percent) override {
    ProgressClient* client = ClientOf(window);
    if (!client || !client->begun) return;
    // For example, "Loading" at 40 reported twice sends only one notice.
    if (client->last_text == text && client->last_percent == percent) return;
    client->last_text.assign(text);
    client->last_percent = percent;
    // The callback keeps ids and not the client, which may be erased before the answer arrives.
    int window_id = window->window_id;
    int transaction = client->transaction;
    Notice notice{
        client->application, "WWW_MakingProgress",
        std::to_string(transaction) + "," + Dde_Quote(text) + "," + std::to_string(percent), true,
        nullptr};
    notice.answered = [window_id, transaction](const IpcResult& answer) {
      if (answer.status != IpcStatus::kOk) return;
      // The first four bytes of the reply are read little-endian; a shorter reply gives nullopt
      // and cancels nothing.
      std::optional<std::int32_t> number = Dde_ReadNumber(answer.data);
      if (number && *number != 0) Cancel(window_id, transaction);
    };
    Notifier_Send(std::move(notice));
  }

  void EndProgress(BrowserWindow* window, std::string_view) override {
    ProgressClient* client = ClientOf(window);
    if (!client) return;
    // The end is sent only after a begin was sent, but the client is erased either way.
    if (client->begun) Poke(*client, "WWW_EndProgress", std::to_string(client->transaction));
    // Progress goes to the program for one operation only.
    Dde_Records().progress.erase(window->window_id);
  }
};

}  // namespace

StatusProgressSink& Dde_ProgressSink() {
  static Sink sink;
  return sink;
}

// Replaces any client the window already had; the window's status records the program and that no
// progress has begun yet.
void Dde_FollowProgress(BrowserWindow* window, int transaction, const std::string& application) {
  if (!Window_Exists(window)) return;
  ProgressClient client;
  client.transaction = transaction;
  client.application = application;
  Dde_Records().progress[window->window_id] = std::move(client);
  window->status.progress_client = application;
  window->status.progress_begun = false;
}

}  // namespace kv
