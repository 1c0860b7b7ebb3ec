// The window history: each window's back-and-forward list of the URLs it showed,
// newest first, with the position of the one shown (fields of the window record).
// Back and Forward move in it and load the entry without recording it again; the
// scroll position the window had on an entry when it left it is put back when the
// entry is shown again, whether its document comes from the window's cache or is
// loaded anew (through the view hooks, once the load has ended).
#pragma once

#include <string_view>

namespace kv {

struct BrowserWindow;

// A document became the window's by a recorded load: the entries ahead of the one
// shown are dropped, and `url` goes on top unless it is that entry (same bytes).
void WindowHistory_Record(BrowserWindow* window, std::string_view url);

// The enabling rules of the Back and Forward commands and buttons.
bool WindowHistory_CanGoBack(const BrowserWindow* window);
bool WindowHistory_CanGoForward(const BrowserWindow* window);

// Back, Forward: the index moves (before the load, whether or not it succeeds) and
// the entry loads without recording. Reload: the document's URL (without a
// document, the entry shown) loads again from no cache, keeping its scroll
// position. Each returns 0 when it started a load or showed a document, -1 when
// there was nothing to do.
int WindowHistory_Back(BrowserWindow* window);
int WindowHistory_Forward(BrowserWindow* window);
int WindowHistory_Reload(BrowserWindow* window);

// A main load of the window ended (the load hooks' LoadEnded): the scroll position
// of a Back, Forward or Reload goes back when that entry's document is shown.
void WindowHistory_LoadEnded(BrowserWindow* window);

}  // namespace kv
