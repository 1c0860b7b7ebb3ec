// The dispatcher: every menu item, shortcut and button of a frame ends here with
// its command id. The engine carries out what it owns (Back, Forward, Reload,
// Add To Hotlist, Load Images, Stop, Home, the custom URL menu); everything that
// needs a window, a dialog or the clipboard goes to the frame through
// CommandTarget, whose defaults carry out nothing.
#pragma once

#include "ui/command_state.h"
#include "ui/command_table.h"

namespace kv {

struct BrowserWindow;

class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  // Whether the frame carries out `id`; what it does not carry out is disabled.
  virtual bool Carries(CommandId /*id*/) const { return false; }
  virtual void Carry(CommandId /*id*/) {}
};

// The frame_commands bits of a target (see CommandState).
std::uint64_t Command_CarriedBits(const CommandTarget& target);

enum class CommandOutcome {
  kDone,
  kDisabled,   // not enabled in `state`: nothing happened
  kNoCommand,  // an id of 1 to 42 without a command: reported
  kNotMine,    // an id this dispatcher does not know; the caller may pass it on
};

// Runs command `id` for `window` (which may be null: an empty frame) when
// Command_Enabled says it may in `state`.
CommandOutcome Command_Run(BrowserWindow* window, int id, const CommandState& state,
                           CommandTarget& target);

}  // namespace kv
