// The window's cache of documents; see window_documents.h.
#include <algorithm>
#include <new>

#include "core/preferences.h"
#include "document/window_documents.h"

namespace kv {

namespace {

using Entries = std::vector<DocumentCache::Entry>;

// Compares by pointer identity, not URL, so it finds an entry even after its URL changed; returns
// entries.end() when the document is not in the cache.
Entries::iterator FindEntry(Entries& entries, const Document* document) {
  return std::find_if(entries.begin(), entries.end(),
                      [&](const DocumentCache::Entry& e) { return e.document.get() == document; });
}

// Frees the oldest document no window shows, if there is one.
void EvictOne(WindowDocuments& view) {
  Entries& entries = view.cache.entries;
  // Entries are only ever appended at the back (here and in DocCache_MoveToEnd), so the first
  // match is the least recently added or moved; when every cached document is shown, nothing is
  // freed.
  auto it = std::find_if(entries.begin(), entries.end(), [](const DocumentCache::Entry& e) {
    return e.document->windows_showing == 0;
  });
  if (it != entries.end()) Document_Free(view, it->document.get());
}

}  // namespace

// Clears the current document and then every cached one, so no entry outlives its window.
WindowDocuments::~WindowDocuments() {
  DocCache_FreeAll(*this);
}

// A linear scan with exact byte comparison of URLs; the first match wins, and null means the URL
// is not cached.
Document* DocCache_Find(const WindowDocuments& view, std::string_view url) {
  for (const DocumentCache::Entry& e : view.cache.entries)
    if (e.url == url) return e.document.get();
  return nullptr;
}

Document* DocCache_Insert(WindowDocuments& view, std::string_view url,
                          std::unique_ptr<Document> document) {
  // A null document leaves the cache untouched.
  if (!document) return nullptr;
  // The same URL twice would leave one entry unreachable: the new one replaces it.
  if (Document* old = DocCache_Find(view, url)) {
    if (view.current == old) Document_Detach(*old, view);  // frees it when incomplete
    // Checked again because the detach above may already have freed the old document, and freeing
    // it twice must not happen.
    if (FindEntry(view.cache.entries, old) != view.cache.entries.end()) Document_Free(view, old);
  }
  // A negative preference counts as 0, so every insert then tries to evict. With a limit of 5 and
  // 5 entries, one unshown document goes and the new one makes 5 again.
  const auto limit = static_cast<std::size_t>(std::max(Prefs().document_cache_number, 0));
  // At most one eviction per insert: if all documents are shown, the cache stays at or above the
  // limit.
  if (view.cache.entries.size() >= limit) EvictOne(view);
  try {
    view.cache.entries.push_back({std::string(url), std::move(document)});
  } catch (const std::bad_alloc&) {
    // The document was passed by value, so on failure it is destroyed here and the caller gets
    // null.
    return nullptr;
  }
  return view.cache.entries.back().document.get();
}

// Marks the document as most recently used and re-keys it under `url`; a document not in the cache
// is left alone.
void DocCache_MoveToEnd(WindowDocuments& view, Document* document, std::string_view url) {
  Entries& entries = view.cache.entries;
  auto it = FindEntry(entries, document);
  if (it == entries.end()) return;
  // The key is copied before anything moves, so a failed allocation leaves the entry where it was,
  // with its old URL.
  std::string key;
  try {
    key.assign(url);
  } catch (const std::bad_alloc&) {
    return;
  }
  // Moved out first because erase invalidates `it`.
  DocumentCache::Entry entry = std::move(*it);
  entries.erase(it);
  entry.url = std::move(key);
  entries.push_back(std::move(entry));  // the erase left room: no allocation
}

void DocCache_FreeAll(WindowDocuments& view) {
  // Cleared first so the current pointer never names a destroyed document; clearing the vector
  // destroys each owned document.
  view.current = nullptr;
  view.cache.entries.clear();
}

}  // namespace kv
