// The enabling rules; see command_state.h.
#include "ui/command_state.h"

#include "access/browser_window.h"
#include "core/status.h"
#include "document/document.h"
#include "navigation/window_history.h"

namespace kv {

namespace {

using C = CommandId;

// Cut, Copy and Paste depend on where the focus is: in an edit field they act on
// the field; elsewhere in the toolbar strip on the focused field's neighbours;
// in the document only Copy does anything (the selection).
bool ClipboardEnabled(C id, const CommandState& state) {
  // In an edit field, Cut and Copy need a selection in the field and Paste needs text on the
  // clipboard. All three are off above level 1.
  if (state.focus == CommandFocus::kEditField) {
    if (state.level > 1) return false;
    return id == C::kPaste ? state.clipboard_has_text : state.edit_has_selection;
  }
  // In the toolbar strip outside a field, all three stay on up to level 2.
  const bool in_toolbar = state.focus == CommandFocus::kToolbar && state.level <= 2;
  // In the document only Copy can run, and only with a selection at level 1 or lower; Cut and
  // Paste are on only in_toolbar.
  if (id == C::kCopy) return (state.has_selection && state.level <= 1) || in_toolbar;
  return in_toolbar;
}

// The rule of each command by itself, as if no blocking operation ran.
bool RuleAllows(C id, const CommandState& s) {
  // An id not listed in the switch falls through to the final false.
  switch (id) {
    case C::kNewWindow:
    case C::kClose:
    case C::kPageSetup:
    case C::kExit:
    case C::kPreferences:
    case C::kHistory:
    case C::kHotlist:
    case C::kTile:
    case C::kCascade:
    case C::kAbout:
    case C::kHelpers:
    case C::kNextWindow:
      return true;
    case C::kOpenUrl:
    case C::kOpenLocal:
    case C::kPrintSetup:
    case C::kHelp:
      // Each command that opens a dialog or starts reading is allowed only at level 1 or lower.
      return s.level <= 1;
    case C::kViewSource:
      return s.has_document && s.has_source && s.level <= 1;
    case C::kSaveAs:
    case C::kPrint:
    case C::kFind:
      return s.has_document && s.level <= 1;
    case C::kSelectAll:
      // Select All also works in an edit field without a document.
      return (s.has_document || s.focus == CommandFocus::kEditField) && s.level <= 1;
    case C::kCut:
    case C::kCopy:
    case C::kPaste:
      return ClipboardEnabled(id, s);
    case C::kBack:
      // Back and Forward, like Reload and Home below, stay on during level 2.
      return s.can_go_back && s.level <= 2;
    case C::kForward:
      return s.can_go_forward && s.level <= 2;
    case C::kAddToHotlist:
    case C::kReload:
    case C::kHome:
      return s.has_document && s.level <= 2;
    case C::kLoadImages:
      return s.has_document && s.missing_images && s.level <= 1;
    case C::kFindAgain:
      return s.has_document && s.level <= 1 && s.has_find_text;
    case C::kStop:
      // Stop depends only on a non-empty status stack. It is absent from BlockedAtLevelThree, so
      // it stays available during a blocking operation.
      return s.status_busy;
  }
  return false;
}

// What a blocking operation (level 3) disables whatever the rules say: everything
// that would start other work in the window or open a window or dialog.
bool BlockedAtLevelThree(C id) {
  // Cut is not listed here but is already off at level 3 by ClipboardEnabled. Tile, Cascade,
  // Helpers, Next Window and Stop stay on.
  switch (id) {
    case C::kSelectAll:
    case C::kHome:
    case C::kBack:
    case C::kForward:
    case C::kCopy:
    case C::kPaste:
    case C::kFind:
    case C::kFindAgain:
    case C::kLoadImages:
    case C::kReload:
    case C::kSaveAs:
    case C::kPrint:
    case C::kViewSource:
    case C::kAddToHotlist:
    case C::kClose:
    case C::kNewWindow:
    case C::kOpenUrl:
    case C::kOpenLocal:
    case C::kPageSetup:
    case C::kPrintSetup:
    case C::kExit:
    case C::kPreferences:
    case C::kHistory:
    case C::kHotlist:
    case C::kHelp:
    case C::kAbout:
      return true;
    default:
      return false;
  }
}

}  // namespace

CommandState Command_StateOf(BrowserWindow* window) {
  CommandState state;
  if (window == nullptr) return state;
  // An empty stack gives level 0 without asking Status_Level.
  state.level = window->status.frames.empty() ? 0 : Status_Level(window);
  // Busy at any level, including 0 returned by Status_Level for a non-empty stack.
  state.status_busy = !window->status.frames.empty();
  state.can_go_back = WindowHistory_CanGoBack(window);
  state.can_go_forward = WindowHistory_CanGoForward(window);
  state.has_find_text = !window->find_text.empty();
  // Focus, field selection, clipboard and frame_commands keep their defaults; the shell fills them
  // in.
  if (Document* document = Window_Documents(window).Current()) {
    state.has_document = true;
    state.has_source = document->source.has_value();
    state.missing_images = Document_ImagesPending(*document);
    const TextPosition& from = document->selection_start;
    const TextPosition& to = document->selection_end;
    // Both ends must be set (element 0 or more) and differ: (3,5) to (3,5) is only a caret, while
    // (3,5) to (4,0) is a selection.
    state.has_selection = from.element >= 0 && to.element >= 0 &&
                          (from.element != to.element || from.offset != to.offset);
  }
  return state;
}

bool Command_RunsInEngine(CommandId id) {
  switch (id) {
    case C::kBack:
    case C::kForward:
    case C::kReload:
    case C::kAddToHotlist:
    case C::kLoadImages:
    case C::kStop:
    case C::kHome:
      return true;
    default:
      return false;
  }
}

bool Command_Enabled(int id, const CommandState& state) {
  // Custom URL ids are always enabled here; Command_Run disables the ones without an entry.
  if (id >= kCustomUrlFirst && id < kCustomUrlFirst + kCustomUrlMax) return true;
  const CommandInfo* info = Command_Find(id);
  if (info == nullptr) return false;
  // A command the frame must carry out needs its bit, so a frame that does not carry a command
  // leaves it disabled whatever the rules say.
  if (!Command_RunsInEngine(info->id) && (state.frame_commands & (std::uint64_t{1} << id)) == 0)
    return false;
  // At level 3 the blocking list is applied before the per-command rule.
  if (state.level >= 3 && BlockedAtLevelThree(info->id)) return false;
  return RuleAllows(info->id, state);
}

}  // namespace kv
