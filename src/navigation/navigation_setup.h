// Plugs the navigation records into the rest of the program: the document model's
// history hooks (recording, the visited test, the clock), the start-up steps that
// read the two files, and the shut-down step that writes the global history and
// frees both tables.
#pragma once

namespace kv {

void Navigation_Install();
// Takes the hooks and steps out again and forgets both records (tests).
void Navigation_Uninstall();

}  // namespace kv
