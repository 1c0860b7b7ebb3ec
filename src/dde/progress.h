// Progress for automation clients: while a window loads for a program that asked
// for its progress, the window's status stack reports to this sink instead of its
// status bar. The notifications carry the transaction that asked for them, so two
// requests of one program never mix; a text and percentage that were just sent are
// not sent again. A non-zero answer to a progress report cancels the load.
#pragma once

#include <string>

#include "core/status.h"

namespace kv {

StatusProgressSink& Dde_ProgressSink();

// The window reports its progress for `transaction` to `application` from its next
// operation on.
void Dde_FollowProgress(BrowserWindow* window, int transaction, const std::string& application);

}  // namespace kv
