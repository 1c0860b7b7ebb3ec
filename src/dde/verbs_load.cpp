// The verbs that load: WWW_OpenURL, WWW_ShowFile and WWW_CancelTransaction.
//
// A load for a client is a transaction: its id is the reply, the window carries it
// while it loads, and when the load ends (every way a load can end, also at once)
// the client's result program is sent the window id or the failure's code.
#include <memory>

#include "access/browser_window.h"
#include "access/format.h"
#include "access/url.h"
#include "access/window_load.h"
#include "core/async.h"
#include "core/file_url.h"
#include "dde/automation.h"
#include "dde/progress.h"
#include "dde/registrations.h"
#include "dde/shell.h"
#include "dde/verbs.h"

namespace kv {

namespace {

// OpenURL flags.
constexpr int kFlagReload = 1;
constexpr int kFlagReloadImages = 2;
constexpr int kFlagBackground = 4;  // the frame is not brought to the foreground

// The reply to a load that started with no result program: nobody will be told.
constexpr std::int32_t kNoResultProgram = -2;
constexpr std::int32_t kUnknownFormType = -1;

// The window stops what it was doing first (whose transaction, if any, is answered
// then), and from now on carries this one.
void TakeTransaction(BrowserWindow* window, int transaction, const std::string& progress) {
  Async_DestroyWindowThreads(window);
  if (window->automation_request != 0) Dde_LoadFinished(window, 0);
  window->automation_request = transaction;
  window->automation_result = 0;
  if (!progress.empty()) Dde_FollowProgress(window, transaction, progress);
}

// A pending transaction: registered before the load starts, since a load that
// starts no thread is answered before Window_LoadUrl returns.
void AddPending(std::string_view verb, const std::string& application, int transaction,
                BrowserWindow* window, bool opened_window, std::string url = {}) {
  auto r = std::make_unique<DdeRegistration>();
  r->kind = RegistrationKind::kPending;
  r->application = application;
  r->verb = verb;
  r->transaction = transaction;
  r->window_id = window->window_id;
  r->opened_window = opened_window;
  r->url = std::move(url);
  Dde_AddRegistration(std::move(r));
}

std::string Reply(std::int32_t value) {
  return Dde_NumberReply(value);
}

}  // namespace

VerbReply Verb_OpenUrl(DdeArgs& args) {
  auto url = args.String();
  auto save_to = args.String();
  auto window_id = args.Number();
  auto flags = args.Number();
  auto form_data = args.String();
  auto form_type = args.String();
  auto progress = args.String();
  if (!url || !save_to || !window_id || !flags || !form_data || !form_type || !progress) {
    return std::nullopt;
  }
  std::string result_program;
  if (args.More()) {
    auto given = args.String();
    if (!given) return std::nullopt;
    result_program = std::move(*given);
  }
  // Notifications to this program itself or to the proxy are refused.
  if (!result_program.empty() && !Dde_ApplicationAllowed(result_program)) return std::nullopt;
  if (!progress->empty() && !Dde_ApplicationAllowed(*progress)) return std::nullopt;

  LoadUrlOptions options;
  options.record = true;
  options.reload = (*flags & kFlagReload) != 0;
  options.reload_images = (*flags & kFlagReloadImages) != 0;
  std::string address = Dde_ConvertUrl(*url);
  int transaction = Dde_CurrentTransaction();
  std::int32_t started = result_program.empty() ? kNoResultProgram : transaction;

  if (!save_to->empty()) {
    // Saved by the newest window, in place of presenting it there.
    std::vector<BrowserWindow*> windows = Window_List();
    if (windows.empty()) return std::nullopt;
    BrowserWindow* window = windows.front();
    TakeTransaction(window, transaction, *progress);
    AddPending(kVerbOpenUrlResult, result_program, transaction, window, false);
    Dde_AdvanceTransaction();
    options.save_path = std::move(*save_to);
    Window_LoadUrl(window, address, std::move(options));
    return Reply(transaction);
  }
  if (!form_data->empty()) {
    if (Format_Find(*form_type) == 0) return Reply(kUnknownFormType);
    options.is_post = true;
    options.post_data = std::move(*form_data);
  }

  BrowserWindow* window = nullptr;
  bool opened = false;
  if (*window_id == 0) {
    window = Dde_Shell().OpenWindow();
    if (!window) return std::nullopt;
    window->opened_for_automation = true;
    opened = true;
  } else {
    window = Dde_WindowArg(*window_id);
    // A window that is not there is told as such, with or without a result program.
    if (!window) return *window_id == -1 ? std::nullopt : std::optional(Reply(0));
    if (!(*flags & kFlagBackground)) Dde_Shell().Activate(window);
  }
  TakeTransaction(window, transaction, *progress);
  AddPending(kVerbOpenUrlResult, result_program, transaction, window, opened);
  Dde_AdvanceTransaction();
  // A load that fails at once has been answered already; the window opened for it
  // closes with the answer.
  Window_LoadUrl(window, address, std::move(options));
  return Reply(started);
}

VerbReply Verb_ShowFile(DdeArgs& args) {
  auto file = args.String();
  auto type = args.String();
  auto window_id = args.Number();
  auto url = args.String();
  auto result_program = args.String();
  if (!file || !type || !window_id || !url || !result_program) return std::nullopt;
  if (!result_program->empty() && !Dde_ApplicationAllowed(*result_program)) return std::nullopt;
  BrowserWindow* window = Dde_WindowArg(*window_id);
  if (!window) return std::nullopt;
  if (!type->empty() && Format_Find(*type) == 0) return Reply(kUnknownFormType);
  // Only a whole path names a file: the browser's working directory is nobody's
  // business. The one conversion of paths to URLs escapes '#', '%', '?' and spaces.
  if (!FileUrl_IsAbsolutePath(*file)) return std::nullopt;
  int transaction = Dde_CurrentTransaction();
  TakeTransaction(window, transaction, {});
  AddPending(kVerbShowFileResult, *result_program, transaction, window, false,
             Dde_ConvertUrl(*url));
  Dde_AdvanceTransaction();
  Window_LoadUrl(window, Url_FromLocalFile(*file));
  return Reply(result_program->empty() ? kNoResultProgram : transaction);
}

VerbReply Verb_CancelTransaction(DdeArgs& args) {
  auto transaction = args.Number();
  if (!transaction) return std::nullopt;
  int id = *transaction;
  DdeRegistration* pending = Dde_FindRegistration(
      RegistrationKind::kPending, [id](const DdeRegistration& r) { return r.transaction == id; });
  if (!pending || id == 0) return Reply(0);
  for (BrowserWindow* window : Window_List()) {
    if (window->automation_request != id) continue;
    // As the Stop button does; the stopped load answers the transaction.
    Async_DestroyWindowThreads(window);
    if (window->automation_request == id) Dde_LoadFinished(window, 0);
    return Reply(1);
  }
  return Reply(0);
}

}  // namespace kv
