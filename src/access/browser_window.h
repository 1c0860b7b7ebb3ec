// The window record: one BrowserWindow per document window, owned by the
// program-wide window list (newest first). It holds the window's three reusable
// load requests (presentation, form post, inline images), its history, its
// documents, its status stack, its automation bookkeeping and, when the window is
// on the screen, the frame that shows it.
//
// Loading a URL into a window is in window_load.h; the title text of a window in
// window_title.h.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "access/document_store.h"
#include "access/format.h"
#include "access/load_request.h"
#include "core/status.h"

namespace kv {

class WindowFrame;

inline constexpr int kDocumentWindowKind = 1;

// The FTP control connection a window keeps open between loads.
struct KeptConnection {
  int kind = 0;  // 0 none, 1 FTP
  std::string address;
  int socket = -1;  // -1: none
  std::string login;
};

// One place of the window history: its URL and the scroll position the window
// was at when it last left it (Back and Forward put it back).
struct WindowHistoryEntry {
  std::string url;
  bool has_scroll = false;
  int scroll_x = 0;
  int scroll_y = 0;
};

struct BrowserWindow {
  int kind = kDocumentWindowKind;
  int scroll_x = 0;
  int scroll_y = 0;
  int view_flags = 0;
  // The window on the screen; none for a window that only loads (the dump mode).
  WindowFrame* frame = nullptr;

  std::unique_ptr<LoadRequest> presentation;   // wants "www/present"
  std::unique_ptr<LoadRequest> inline_images;  // wants "www/inline_image"
  std::unique_ptr<LoadRequest> form_post;      // POSTs form data

  // The window history: newest first, and the position of the one shown.
  std::deque<WindowHistoryEntry> history;
  int history_index = 0;
  // The entry whose scroll position is put back when the load under way ends
  // (Back, Forward, Reload), or -1.
  int history_restore = -1;

  bool loading = false;  // the main load thread runs
  std::unique_ptr<DocumentStore> documents;

  // From a program-wide counter that starts at 1; a window keeps its id.
  int window_id = 0;
  // The transaction of an automation client the window loads for; 0 when none.
  int automation_request = 0;
  // While it does, the first failure reported leaves its negative result code
  // here (0 until then); the client is told it in place of the window id.
  int automation_result = 0;
  FormatAtom last_presented_format = 0;
  bool opened_for_automation = false;
  StatusStack status;
  KeptConnection kept_connection;
  std::string find_text;
  bool find_match_case = false;
  // What the latest main load ended with (its load result, or 0 before any).
  int last_load_result = 0;
};

// A new window record at the head of the window list, or null after the
// out-of-memory message.
BrowserWindow* Window_Create();
// Stops the window's threads, ends its automation bookkeeping, tells its frame,
// frees its documents and requests, closes its kept connection and frees it.
void Window_Destroy(BrowserWindow* window);

// The windows, newest first.
std::vector<BrowserWindow*> Window_List();
int Window_Count();
bool Window_Exists(const BrowserWindow* window);
BrowserWindow* Window_ById(int id);
// Destroys every window (shut-down, tests) and starts the ids at 1 again.
void Window_DestroyAll();

// Connects (or, with null, disconnects) the frame that shows the window; the
// status stack then draws on it.
void Window_SetFrame(BrowserWindow* window, WindowFrame* frame);
// The window's store of documents (never null).
DocumentStore& Window_Documents(BrowserWindow* window);

}  // namespace kv
