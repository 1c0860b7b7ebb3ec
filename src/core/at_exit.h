// The at-exit list: work that must be done as the very last step of shut-down,
// after every subsystem is released (deleting the system-colour brushes, say).
#pragma once

#include <functional>

namespace kv {

// Adds a callback at the head of the list.
void AtExit_Add(std::function<void()> callback);
// Calls every callback in list order (the last added first) and empties the list;
// a callback that adds another has it called in the same run.
void AtExit_RunAll();
// Empties the list without calling anything (start-up begins with an empty list).
void AtExit_Clear();

}  // namespace kv
