// The title text of a window, shown in its frame's caption and in the window
// lists: the document's title (long ones cut at 45 bytes with "..."), its short
// URL when it has no title, "Untitled" when it has neither, and "(No Document)"
// without a document; English or Japanese by the language of dialogs.
#pragma once

#include <string>

namespace kv {

struct BrowserWindow;

std::string Window_TitleText(BrowserWindow* window);
// Shows the title text in the window's frame, when it has one.
void Window_SetTitle(BrowserWindow* window);

}  // namespace kv
