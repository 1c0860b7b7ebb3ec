// The dispatcher; see command_run.h.
#include "ui/command_run.h"

#include "access/browser_window.h"
#include "access/window_frame.h"
#include "access/window_load.h"
#include "core/async.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/preferences_paths.h"
#include "document/document.h"
#include "images/image_loader.h"
#include "navigation/hotlist.h"
#include "navigation/window_history.h"
#include "ui/custom_url_menu.h"

namespace kv {

namespace {

using C = CommandId;

void AddToHotlist(BrowserWindow* window) {
  // With no current document the command does nothing and reports nothing.
  Document* document = Window_Documents(window).Current();
  if (document == nullptr) return;
  std::optional<std::string_view> title;
  // An untitled document is passed with no title rather than an empty one.
  if (document->title) title = *document->title;
  if (Hotlist_Add(title, document->url) == HotlistResult::kDuplicate)
    Error_Report(window, kMsgHotlistDuplicate);
}

// The home page, recorded; when it cannot even start and the built-in page is
// another address, the built-in page.
void GoHome(BrowserWindow* window) {
  const std::string home = Preferences_HomePageUrl(Prefs());
  LoadUrlOptions options;
  options.record = true;
  // A result of 0 means the load started. Only when it could not start, and the home address has a
  // fallback, is the built-in page tried.
  if (Window_LoadUrl(window, home, options) == 0) return;
  if (Preferences_HomePageHasFallback(home))
    Window_LoadUrl(window, Preferences_BuiltinPageUrl(), options);
}

void Stop(BrowserWindow* window) {
  // Ends the window's background threads, then redraws the view so that nothing half-loaded stays
  // on screen.
  Async_DestroyWindowThreads(window);
  if (window->frame) window->frame->RedrawView();
}

void RunInEngine(BrowserWindow* window, C id) {
  // A null window (an empty frame) makes every engine command a no-op.
  if (window == nullptr) return;
  switch (id) {
    case C::kBack:
      WindowHistory_Back(window);
      break;
    case C::kForward:
      WindowHistory_Forward(window);
      break;
    case C::kReload:
      WindowHistory_Reload(window);
      break;
    case C::kAddToHotlist:
      AddToHotlist(window);
      break;
    case C::kLoadImages:
      Image_LoadMissing(window);
      break;
    case C::kStop:
      Stop(window);
      break;
    case C::kHome:
      GoHome(window);
      break;
    // Command_RunsInEngine keeps other ids from reaching here.
    default:
      break;
  }
}

}  // namespace

std::uint64_t Command_CarriedBits(const CommandTarget& target) {
  std::uint64_t bits = 0;
  for (const CommandInfo& info : Command_All())
    if (target.Carries(info.id)) bits |= std::uint64_t{1} << static_cast<int>(info.id);
  return bits;
}

CommandOutcome Command_Run(BrowserWindow* window, int id, const CommandState& state,
                           CommandTarget& target) {
  // Custom URL ids are tried before any range check. Only an id with an entry yields a URL, which
  // is loaded and recorded in the history.
  if (std::optional<std::string> url = CustomUrlMenu_UrlOf(Prefs(), id)) {
    if (window == nullptr) return CommandOutcome::kDisabled;
    LoadUrlOptions options;
    options.record = true;
    Window_LoadUrl(window, *url, options);
    return CommandOutcome::kDone;
  }
  // An id in the custom range without a URL is disabled, never kNotMine, so the caller does not
  // pass it on.
  if (id >= kCustomUrlFirst && id < kCustomUrlFirst + kCustomUrlMax)
    return CommandOutcome::kDisabled;  // beyond the entries, or a separator
  // Ids outside 1..kCommandLast belong to other handlers, such as the window list.
  if (id < 1 || id > kCommandLast) return CommandOutcome::kNotMine;
  const CommandInfo* info = Command_Find(id);
  if (info == nullptr) {
    // An id in range with no table entry is reported in the language of the dialog preference,
    // naming the handler and the id.
    Error_FormatSystem(
        0, Messages_SystemId(kSysFeatureNotImplementedCommand, Prefs().use_japanese_dlgmsg),
        {"CC_OnCommand", id});
    return CommandOutcome::kNoCommand;
  }
  // Checked again here because Qt fires shortcuts without asking whether the action is enabled.
  if (!Command_Enabled(id, state)) return CommandOutcome::kDisabled;
  if (Command_RunsInEngine(info->id)) {
    RunInEngine(window, info->id);
  } else {
    // Whatever is not the engine's goes to the frame; the default target does nothing with it.
    target.Carry(info->id);
  }
  return CommandOutcome::kDone;
}

}  // namespace kv
