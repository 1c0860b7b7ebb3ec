// The document model behind the window record; see window_store.h.
#include "document/window_store.h"

#include "access/browser_window.h"
#include "access/present.h"
#include "document/document.h"
#include "document/html_stream.h"
#include "document/plain_text.h"
#include "document/text_export.h"

namespace kv {

namespace {

// Adapts one window's WindowDocuments to the DocumentStore interface. Nearly every override
// forwards to a Document_ or DocCache_ function, or reads a field of the document.
// WindowStore_Documents reaches `view` through a dynamic_cast.
class WindowStore final : public DocumentStore {
 public:
  explicit WindowStore(BrowserWindow* window) : view(window) {}

  Document* Find(std::string_view url) override { return DocCache_Find(view, url); }
  Document* Current() override { return view.current; }
  bool IsComplete(const Document& document) override { return document.complete; }
  void Show(Document& document) override { Document_Attach(document, view); }
  void MoveToEnd(Document& document, std::string_view url) override {
    DocCache_MoveToEnd(view, &document, url);
  }
  // Both flags are read before Document_Detach, because detaching an incomplete document frees it
  // and it cannot be read afterwards. A shown complete document is detached and then freed. An
  // unshown document is freed directly.
  void Drop(Document& document) override {
    bool shown = view.current == &document;
    bool complete = document.complete;
    // Hiding an incomplete document frees it already.
    if (shown) Document_Detach(document, view);
    if (!shown || complete) Document_Free(view, &document);
  }
  void MarkVisited(Document& document) override { Document_MarkVisited(document); }
  // The entry moves to the end under the new URL, so DocCache_Find finds it by that URL and
  // eviction treats it as the newest.
  void SetUrl(Document& document, std::string_view url) override {
    document.url.assign(url);
    DocCache_MoveToEnd(view, &document, url);
  }
  std::string Url(const Document& document) override { return document.url; }
  std::optional<std::string> Title(const Document& document) override { return document.title; }
  bool UrlIsPrivate(const Document& document) override { return document.private_url; }
  int FindName(const Document& document, std::string_view name) override {
    return Document_FindName(document, name);
  }
  int TopElement(const Document& document) override { return document.top_element; }
  bool ImagesPending(const Document& document) override { return Document_ImagesPending(document); }
  std::optional<std::string> ExportText(const Document& document) override {
    return Text_ExportDocument(view.window, document);
  }
  bool ExportTextTo(const Document& document,
                    const std::function<void(std::string_view)>& sink) override {
    return Text_ExportDocumentTo(view.window, document, sink);
  }

  WindowDocuments view;
};

// Returns null when the window keeps its documents in another store, or is gone, or there is no
// request. The converter parameter, both formats and the incoming stream are not used.
StreamPtr PresentHtml(BrowserWindow* window, LoadRequest* request, ConverterParameter*, FormatAtom,
                      FormatAtom, StreamPtr) {
  WindowDocuments* view = WindowStore_Documents(window);
  if (!view || !request) return nullptr;
  return Html_NewPresentation(*view, *request);
}

StreamPtr PresentText(BrowserWindow* window, LoadRequest* request, ConverterParameter*, FormatAtom,
                      FormatAtom, StreamPtr) {
  WindowDocuments* view = WindowStore_Documents(window);
  if (!view || !request) return nullptr;
  return PlainText_Create(*view, *request);
}

}  // namespace

// The existence check comes before Window_Documents is called. A window whose store was made by
// another factory fails the cast and gives null.
WindowDocuments* WindowStore_Documents(BrowserWindow* window) {
  if (!Window_Exists(window)) return nullptr;
  auto* store = dynamic_cast<WindowStore*>(&Window_Documents(window));
  return store ? &store->view : nullptr;
}

// Only windows created after the factory is set get a WindowStore. For other windows,
// WindowStore_Documents returns null and the presenters return null.
void WindowStore_Install() {
  Window_SetDocumentStoreFactory(
      [](BrowserWindow* window) { return std::make_unique<WindowStore>(window); });
  Present_SetBuiltin(BuiltinPresenter::kHtml, PresentHtml);
  Present_SetBuiltin(BuiltinPresenter::kPlainText, PresentText);
}

}  // namespace kv
