// The verbs about windows and text: WWW_Activate, WWW_ListWindows,
// WWW_GetWindowInfo, the two selection verbs, WWW_ParseAnchor, WWW_QueryVersion
// and WWW_Exit.
#include "access/browser_window.h"
#include "access/url.h"
#include "dde/automation.h"
#include "dde/shell.h"
#include "dde/verbs.h"
#include "platform/event_loop.h"

namespace kv {

namespace {

// WWW_QueryVersion sends this token, quoted, after the two numbers 0 and 9.
constexpr std::string_view kProductToken = "KESTRAVON/1.0001 Win32 /9";

// The two selection verbs share this; `widen` is false for WWW_GetSelLine and true for
// WWW_GetSelNeighborhood. There is no reply when no window is active, the active window shows no
// document, or the shell reports no selection. Otherwise the reply is "start\tend\ttext", for
// example "4\t9\thello".
VerbReply Selection(bool widen) {
  BrowserWindow* window = Dde_Shell().ActiveWindow();
  if (!window || !Window_Documents(window).Current()) return std::nullopt;
  std::optional<SelectionText> selection = Dde_Shell().Selection(window, widen);
  if (!selection) return std::nullopt;
  std::string reply = std::to_string(selection->start) + "\t" + std::to_string(selection->end) +
                      "\t" + selection->text;
  // The reply string carries its own terminating NUL byte, so its length counts that byte.
  reply.push_back('\0');
  return reply;
}

}  // namespace

VerbReply Verb_Activate(DdeArgs& args) {
  auto id = args.Number();  // the flags that may follow mean nothing
  if (!id) return std::nullopt;
  BrowserWindow* window = Dde_WindowArg(*id);
  // A number that names no window is still answered, with 0. A missing argument gets no reply at
  // all.
  if (!window) return Dde_NumberReply(0);
  Dde_Shell().Activate(window);
  return Dde_NumberReply(window->window_id);
}

VerbReply Verb_ListWindows(DdeArgs&) {
  std::vector<std::int32_t> numbers;
  std::vector<BrowserWindow*> windows = Window_List();  // newest first
  // The count comes first, then the ids. For example, windows 7 and 3 give {2, 7, 3}.
  numbers.push_back(static_cast<std::int32_t>(windows.size()));
  for (BrowserWindow* window : windows)
    numbers.push_back(window->window_id);
  return Dde_NumbersReply(numbers);
}

VerbReply Verb_GetWindowInfo(DdeArgs& args) {
  auto id = args.Number();
  if (!id) return std::nullopt;
  BrowserWindow* window = Dde_WindowArg(*id);
  if (!window) return std::nullopt;
  DocumentStore& store = Window_Documents(window);
  Document* shown = store.Current();
  if (!shown) return std::nullopt;
  // A missing title is passed to Dde_Quote as nullopt, so the reply still has two comma-separated
  // fields.
  std::optional<std::string> title = store.Title(*shown);
  return Dde_Quote(store.Url(*shown)) + "," +
         Dde_Quote(title ? std::optional<std::string_view>(*title) : std::nullopt);
}

VerbReply Verb_GetSelLine(DdeArgs&) {
  return Selection(false);
}

VerbReply Verb_GetSelNeighborhood(DdeArgs&) {
  return Selection(true);
}

VerbReply Verb_ParseAnchor(DdeArgs& args) {
  auto url = args.String();
  auto base = args.String();
  if (!url || !base) return std::nullopt;
  // The URL is resolved against `base` with every part kept (URL_ALL). It is then converted and
  // quoted.
  return Dde_Quote(Dde_ConvertUrl(Url_Resolve(*url, *base, URL_ALL)));
}

VerbReply Verb_QueryVersion(DdeArgs&) {
  return "0,9," + Dde_Quote(kProductToken);
}

VerbReply Verb_Exit(DdeArgs&) {
  // The flag is set before the timer is started. The 0 ms one-shot timer runs only after this verb
  // has returned, so the empty reply is sent before the shell exits.
  Dde_SetExiting(true);
  // The reply goes out first; the program ends from the loop.
  platform::eventLoop().startTimer(platform::Millis{0}, platform::TimerKind::OneShot,
                                   [](platform::TimerId) { Dde_Shell().Exit(); });
  return std::string();
}

}  // namespace kv
