// The window history; see window_history.h.
#include "navigation/window_history.h"

#include <string>

#include "access/browser_window.h"
#include "access/url.h"
#include "access/window_load.h"
#include "document/document.h"
#include "document/view_hooks.h"

namespace kv {

namespace {

int Count(const BrowserWindow* window) {
  return static_cast<int>(window->history.size());
}

WindowHistoryEntry* EntryAt(BrowserWindow* window, int index) {
  if (index < 0 || index >= Count(window)) return nullptr;
  return &window->history[static_cast<std::size_t>(index)];
}

// The window shows the complete document of the entry.
bool Shows(BrowserWindow* window, const WindowHistoryEntry& entry) {
  DocumentStore& store = Window_Documents(window);
  Document* shown = store.Current();
  return shown && store.IsComplete(*shown) && store.Url(*shown) == Url_WithoutAnchor(entry.url);
}

// Keeps the view's position on the entry shown, before the window leaves it.
void KeepScroll(BrowserWindow* window) {
  WindowHistoryEntry* entry = EntryAt(window, window->history_index);
  if (!entry || !Shows(window, *entry)) return;
  const ScrollPosition position = View_Hooks().Scroll(window);
  entry->has_scroll = true;
  entry->scroll_x = position.x;
  entry->scroll_y = position.y;
}

// Puts the entry's position back when its document is shown; false when it is not
// (yet).
bool Restore(BrowserWindow* window) {
  WindowHistoryEntry* entry = EntryAt(window, window->history_restore);
  if (!entry || window->history_restore != window->history_index || !Shows(window, *entry)) {
    return false;
  }
  if (entry->has_scroll) View_Hooks().SetScroll(window, {entry->scroll_x, entry->scroll_y});
  window->history_restore = -1;
  return true;
}

int Load(BrowserWindow* window, std::string_view url, LoadUrlOptions options) {
  const std::string address(url);
  if (Window_LoadUrl(window, address, std::move(options)) != 0) return -1;
  // Set only now: the load that this one stopped has ended inside the call.
  window->history_restore = window->history_index;
  Restore(window);
  return 0;
}

int Go(BrowserWindow* window, int step) {
  if (!Window_Exists(window)) return -1;
  const int target = window->history_index + step;
  if (!EntryAt(window, target)) return -1;
  KeepScroll(window);
  window->history_index = target;
  return Load(window, EntryAt(window, target)->url, {});
}

}  // namespace

void WindowHistory_Record(BrowserWindow* window, std::string_view url) {
  if (!Window_Exists(window)) return;
  window->history_restore = -1;
  // The window has left the entry shown: by now its document keeps the position it
  // was hidden at.
  if (WindowHistoryEntry* left = EntryAt(window, window->history_index); left && left->url != url) {
    DocumentStore& store = Window_Documents(window);
    Document* document = store.Find(Url_WithoutAnchor(left->url));
    if (document && document != store.Current()) {
      left->has_scroll = true;
      left->scroll_x = document->saved_scroll_x;
      left->scroll_y = document->saved_scroll_y;
    }
  }
  std::deque<WindowHistoryEntry>& history = window->history;
  while (window->history_index > 0 && !history.empty()) {
    history.pop_front();
    --window->history_index;
  }
  window->history_index = 0;
  if (history.empty() || history.front().url != url) {
    history.push_front(WindowHistoryEntry{std::string(url)});
  }
}

bool WindowHistory_CanGoBack(const BrowserWindow* window) {
  return window && window->history_index + 1 < Count(window);
}

bool WindowHistory_CanGoForward(const BrowserWindow* window) {
  return window && window->history_index > 0 && window->history_index < Count(window);
}

int WindowHistory_Back(BrowserWindow* window) {
  return Go(window, 1);
}

int WindowHistory_Forward(BrowserWindow* window) {
  return Go(window, -1);
}

int WindowHistory_Reload(BrowserWindow* window) {
  if (!Window_Exists(window)) return -1;
  DocumentStore& store = Window_Documents(window);
  std::string url;
  if (Document* shown = store.Current()) {
    url = store.Url(*shown);
  } else if (const WindowHistoryEntry* entry = EntryAt(window, window->history_index)) {
    url = entry->url;
  } else {
    return -1;
  }
  KeepScroll(window);
  LoadUrlOptions options;
  options.reload = true;
  return Load(window, url, std::move(options));
}

void WindowHistory_LoadEnded(BrowserWindow* window) {
  if (!Window_Exists(window) || window->history_restore < 0) return;
  // Only the load that Back, Forward or Reload started may put the position back;
  // whatever load ends first settles it.
  if (!Restore(window)) window->history_restore = -1;
}

}  // namespace kv
