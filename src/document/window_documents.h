// What a browser window keeps of its documents: the cache of formatted documents
// keyed by URL, so that going back to a page shows it again without loading it,
// and the document it shows. The window record owns one WindowDocuments; every
// document of a window lives in its cache until it is evicted, dropped for a
// reload, hidden before it was complete, or the window closes.
//
// Eviction: when the cache holds [Document Caching] Number documents or more, the
// oldest one that no window shows is freed before a new one is added. The cache
// is a small vector in insertion order: it keeps no strings of removed entries.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"

namespace kv {

struct BrowserWindow;

class DocumentCache {
 public:
  struct Entry {
    std::string url;
    std::unique_ptr<Document> document;
  };
  std::vector<Entry> entries;  // oldest first
};

struct WindowDocuments {
  explicit WindowDocuments(BrowserWindow* window = nullptr) : window(window) {}
  ~WindowDocuments();
  WindowDocuments(const WindowDocuments&) = delete;
  WindowDocuments& operator=(const WindowDocuments&) = delete;

  // The window the documents are shown in: the status stack, messages and view
  // hooks are given it. May be null (no window, as in tests and batch jobs).
  BrowserWindow* window;
  DocumentCache cache;
  Document* current = nullptr;  // the document shown, or null
};

// The cached document for `url` (without its fragment), or null.
Document* DocCache_Find(const WindowDocuments& view, std::string_view url);
// Adds `document` under `url`, first evicting the oldest unshown document when the
// cache is full. A document already cached under `url` is replaced and freed
// (hidden first when it is the one shown). Returns the document added.
Document* DocCache_Insert(WindowDocuments& view, std::string_view url,
                          std::unique_ptr<Document> document);
// Moves the document's entry to the end (it is the newest again), under `url`.
void DocCache_MoveToEnd(WindowDocuments& view, Document* document, std::string_view url);
// Frees every cached document (the window closes).
void DocCache_FreeAll(WindowDocuments& view);

}  // namespace kv
