// The automation interface in the browser program: its service runs from start-up
// to shut-down, and the windows it opens, activates and closes are the Qt shell's
// frames. Only the program with a display serves it; the dump mode does not.
#pragma once

namespace kv {

// Once, after the Qt application exists and before start-up.
void AutomationSetup_Install();

}  // namespace kv
