// A window's documents as the loading code sees them: the cache of formatted
// documents by URL and the document shown. The document model implements it (and
// installs the factory that gives every new window its store); the loading code
// only ever holds Document pointers and asks the store about them. Until a store
// factory is installed a window keeps no documents.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

struct BrowserWindow;
class Document;

class DocumentStore {
 public:
  // Frees every document of the window (the shown one is hidden first).
  virtual ~DocumentStore() = default;

  // The cached document of `url` (without its anchor), or null.
  virtual Document* Find(std::string_view /*url*/) { return nullptr; }
  // The document shown, or null.
  virtual Document* Current() { return nullptr; }
  // Whether the document's builder has finished.
  virtual bool IsComplete(const Document& /*document*/) { return false; }
  // Shows the document, hiding the one shown before.
  virtual void Show(Document& /*document*/) {}
  // The document's cache entry becomes the newest, under `url`.
  virtual void MoveToEnd(Document& /*document*/, std::string_view /*url*/) {}
  // Hides the document when it is shown, frees it and takes it out of the cache.
  virtual void Drop(Document& /*document*/) {}
  // Marks the links visited since the document was made.
  virtual void MarkVisited(Document& /*document*/) {}
  // The document stands for another URL from now on (a local file shown as if it
  // came from there): its links resolve against it and its cache entry is under it.
  virtual void SetUrl(Document& /*document*/, std::string_view /*url*/) {}

  virtual std::string Url(const Document& /*document*/) { return {}; }
  virtual std::optional<std::string> Title(const Document& /*document*/) { return std::nullopt; }
  // Its address carries what a password form sent (Document::private_url).
  virtual bool UrlIsPrivate(const Document& /*document*/) { return false; }
  // The first element in chain order named exactly `name`, or -1.
  virtual int FindName(const Document& /*document*/, std::string_view /*name*/) { return -1; }
  // The element shown at the top when the document was last hidden.
  virtual int TopElement(const Document& /*document*/) { return 0; }
  // Whether some inline image of the document has not arrived.
  virtual bool ImagesPending(const Document& /*document*/) { return false; }
  // The document as plain text (engine bytes, CR LF line ends); nullopt when it
  // cannot be made.
  virtual std::optional<std::string> ExportText(const Document& /*document*/) {
    return std::nullopt;
  }
  // The same, handed to `sink` in pieces of whole lines as it is made; false when
  // it could not be made whole.
  virtual bool ExportTextTo(const Document& /*document*/,
                            const std::function<void(std::string_view)>& /*sink*/) {
    return false;
  }
};

// Makes the store of a new window. Null restores the store that keeps nothing.
using DocumentStoreFactory = std::function<std::unique_ptr<DocumentStore>(BrowserWindow* window)>;
void Window_SetDocumentStoreFactory(DocumentStoreFactory factory);

}  // namespace kv
