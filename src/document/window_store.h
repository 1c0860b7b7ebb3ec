// The document model as the window record sees it: each window's documents
// (document/window_documents.h) behind the access layer's DocumentStore, and the
// presentation of HTML and plain text into them. WindowStore_Install makes every
// new window keep its documents here and registers the two presenters with the
// presentation dispatcher.
#pragma once

#include <memory>

#include "access/document_store.h"
#include "document/window_documents.h"

namespace kv {

// A window's documents; null when the window keeps them elsewhere (or is none).
WindowDocuments* WindowStore_Documents(BrowserWindow* window);

// The factory of the window record and the presenters of "text/html" and
// "text/plain".
void WindowStore_Install();

}  // namespace kv
