// Without a display the window program cannot start: instead of the toolkit's own
// abort, it says that no display was found, names the ways to use the browser
// without one (--dump, --screenshot), and ends with exit code 1.
#pragma once

namespace kv {

// Whether no display can be meant: no DISPLAY and no WAYLAND_DISPLAY, and no other
// platform chosen through QT_QPA_PLATFORM.
bool DisplayCheck_NoneConfigured();
// The message, on standard error.
void DisplayCheck_Report();
// Turns the toolkit's fatal "cannot connect to the display" into the message and
// exit code 1 (a DISPLAY that names a display nobody serves).
void DisplayCheck_Install();

}  // namespace kv
