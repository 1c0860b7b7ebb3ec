// When a command can run: one enabling function over a small record of the
// window's state, shared by menu items, toolbar buttons and shortcuts. The frame
// fills the record again whenever what it reads changes (a load begins or ends,
// the history moves, the focus or the selection changes) and sets every action
// from it, because Qt fires a shortcut without asking first; the dispatcher asks
// the same function once more before it runs a command.
#pragma once

#include <cstdint>

#include "ui/command_table.h"

namespace kv {

struct BrowserWindow;

// Where the keyboard focus is: the document view (or nothing), the toolbar strip
// outside an edit field, or an edit field (the URL field, a form field).
enum class CommandFocus { kDocument, kToolbar, kEditField };

struct CommandState {
  int level = 0;  // the busy level of the status stack, 0..3
  bool has_document = false;
  bool has_source = false;  // the document kept its HTML for View Source
  bool has_selection = false;
  bool missing_images = false;
  bool has_find_text = false;
  bool can_go_back = false;
  bool can_go_forward = false;
  bool status_busy = false;  // the status stack is not empty (Stop)
  CommandFocus focus = CommandFocus::kDocument;
  bool edit_has_selection = false;
  bool clipboard_has_text = false;
  // One bit per command id (1 << id) that the frame carries out; a command the
  // frame leaves to the engine needs no bit.
  std::uint64_t frame_commands = 0;
};

// The engine's part of the state of a window: level, document, source, missing
// images, find text, history, the status stack. Focus, selection, clipboard and
// the frame's commands are for the shell to fill. A null window gives the state
// of an empty idle window.
CommandState Command_StateOf(BrowserWindow* window);

// True for the commands the engine carries out itself (Back, Forward, Reload,
// Add To Hotlist, Load Images, Stop, Home); the others go to the frame.
bool Command_RunsInEngine(CommandId id);

// Whether command `id` (1 to 42, or a custom URL menu id) may run in `state`.
// Unknown ids are never enabled.
bool Command_Enabled(int id, const CommandState& state);

}  // namespace kv
