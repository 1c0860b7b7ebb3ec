// The status stack of a window: what it is doing now, how far it has got, and how
// busy it is. Every operation that works for a window pushes an entry when it
// begins and pops it when it ends (also on failure and abort). The top entry is
// what the status bar shows and defines the window's busy level: 0 idle, 1
// background work, 2 an ordinary load, 3 a blocking operation.
//
// All operations do nothing for a null window.
#pragma once

#include <string_view>

namespace kv {

struct BrowserWindow;

void Status_Push(BrowserWindow* window, int level, std::string_view text);
void Status_Pop(BrowserWindow* window);
void Status_SetText(BrowserWindow* window, int level, std::string_view text);
void Status_SetLevels(BrowserWindow* window, int level, int count);
void Status_SetRange(BrowserWindow* window, int low, int high, int total);
void Status_Advance(BrowserWindow* window, int position);
int Status_Level(BrowserWindow* window);
void Status_ShowText(BrowserWindow* window, std::string_view text);

}  // namespace kv
