// What the modes that show no window share: a window's Errors log written to
// standard error a line at a time, in UTF-8, and whether a window still has
// threads (its load, its pictures) running.
#pragma once

namespace kv {

struct BrowserWindow;

// Every window's Errors log goes to standard error from now on.
void HeadlessWindow_LogToStderr();
bool HeadlessWindow_HasThreads(BrowserWindow* window);

}  // namespace kv
