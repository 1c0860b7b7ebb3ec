// The document model: a formatted document is one Document record holding a text
// pool (every string of the document: text runs, link targets, names, form
// values) and one flat array of fixed-size Elements linked in document order by
// index. There is no tree: lists, indentation, paragraphs and forms are marker
// elements in the sequence. The builders (HTML, plain text, forms) append;
// layout gives elements their rectangles and may split text elements (the second
// half goes to the end of the array and is linked after the first); drawing, the
// view and the text export walk the chain.
//
// Offsets into the pool and indices into the array stay valid as both grow; the
// pool only grows. Allocation failures are absorbed: an element or a string that
// cannot be added is not added, and nothing points past the pool.
//
// Offered here: Document_Create/Free/Attach/Detach (with the window's documents
// of document/window_documents.h), Document_Copy for printing, the pool and array
// appends, the pool views of an element's strings, Document_FindName,
// Document_ImagesPending, and the visited-link test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/element.h"
#include "document/layout_state.h"

namespace kv {

class ImageRecord;  // document/image_hooks.h
class ImageMap;     // document/map_hooks.h
class FormControl;  // document/form_hooks.h
struct BrowserWindow;
struct LoadRequest;
struct StyleSheet;  // layout/
struct WindowDocuments;

inline constexpr std::size_t kInitialPool = 8192;
inline constexpr std::size_t kInitialElements = 1024;
// Offsets are 32-bit; the pool never holds more than this.
inline constexpr std::size_t kMaxPool = 0x7FFFFFFF;
// Far beyond any real page; it bounds what a hostile one can make us allocate.
inline constexpr std::size_t kMaxElements = std::size_t{1} << 22;
// What one document may hold: a page past these is cut there (the rest is left out
// and the load says so), so no page makes the program allocate without bound
// (a million nested lists, a gigabyte of text).
inline constexpr std::size_t kDocumentTextMax = std::size_t{256} << 20;
inline constexpr std::size_t kDocumentElementsMax = std::size_t{1} << 21;
// The HTML source kept for View Source: a larger one is not kept at all (the page
// still shows); keeping a copy of every byte doubled the memory of a large page.
inline constexpr std::size_t kKeptSourceMax = std::size_t{16} << 20;

struct Rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The shared records of one element, in the document's side table.
struct ElementRecords {
  std::shared_ptr<ImageRecord> image;
  std::shared_ptr<ImageMap> map;
  // Owned by the document; a copy made for printing shares it, so it outlives the
  // original while the copy is printed.
  std::shared_ptr<FormControl> control;
};

// A place in the document: an element and a byte offset in its text.
struct TextPosition {
  std::int32_t element = -1;
  std::int32_t offset = -1;
};

class Document {
 public:
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  std::string url;  // absolute, without its "#fragment"
  std::optional<std::string> title;
  std::string pool;  // size() is the pool length, capacity() its capacity
  std::int32_t scroll_limit_x = 0;
  std::int32_t scroll_limit_y = 0;
  std::int32_t scroll_unit_y = 1;  // pixels per scroll-bar unit
  std::int32_t width = 0;          // after layout
  std::int32_t height = 0;
  std::vector<Element> elements;  // size() is the element count
  // The shared records of the elements that have any (Element::records).
  std::vector<ElementRecords> records;
  std::int32_t last_element = -1;  // most recently appended
  std::vector<LineRecord> lines;
  std::int32_t last_complete_line = -1;
  std::unique_ptr<LayoutState> layout;
  TextPosition selection_start;
  TextPosition selection_end;
  bool selection_forward = true;
  std::int32_t next_control_id = 0x2000;
  std::int32_t windows_showing = 0;
  std::optional<std::string> source;  // the HTML as received, for View Source
  bool images_pending = false;
  std::int32_t top_element = 0;  // shown at the top when the document is shown again
  Rect laid_out_client;
  std::int32_t hovered_link = -1;
  std::int32_t saved_scroll_x = 0;
  std::int32_t saved_scroll_y = 0;
  const StyleSheet* style_sheet = nullptr;
  bool complete = false;  // the builder has finished
  // Its address carries what a form with a password field sent: it goes into no
  // history file, no Referer and no window title.
  bool private_url = false;

  // How far the pool and the array may grow; tests lower them to try failures.
  std::size_t pool_limit = kDocumentTextMax;
  std::size_t element_limit = kDocumentElementsMax;
  bool cut = false;  // a limit refused part of the page
};

// A new document for the load `request`, shown in `view` (stored in its cache
// under its URL, attached in place of the document it showed, and recorded in the
// window history and the global history when the request asks for it). With
// `with_source` it keeps the HTML source. Null when memory runs out.
Document* Document_Create(WindowDocuments& view, const LoadRequest& request, bool with_source);
// Frees a document of `view`'s cache; image and map references are dropped.
void Document_Free(WindowDocuments& view, Document* document);
// Shows the document in `view`, hiding the one shown before.
void Document_Attach(Document& document, WindowDocuments& view);
// Hides it; an incomplete document is freed, since it can never be shown again.
void Document_Detach(Document& document, WindowDocuments& view);

// A copy for printing, which runs while messages are handled: it has its own
// strings and elements (sharing the image, map and control records), so it stays
// valid however the original grows or whether it is freed. No lines, no
// selection. Null when memory runs out.
std::unique_ptr<Document> Document_Copy(const Document& document);

// Appends to the pool; false (and nothing appended) when it cannot grow.
bool Document_AppendText(Document& document, std::string_view bytes);
// Appends a zeroed element of `type` at the end of the chain; its index, or -1
// when the array cannot grow.
int Document_AppendElement(Document& document, ElementType type);

// Splits text element `index` after its first `keep` bytes (layout cuts runs that
// do not fit): the rest becomes a new element, a copy at the end of the array
// linked right after it, without the anchor name, which stays with the first part.
// The new index, or -1 (nothing changed) when the array cannot grow or `keep` is
// not inside the text.
int Document_SplitText(Document& document, int index, std::int32_t keep);

// The element's strings in the pool (empty when absent).
std::string_view Document_Text(const Document& document, const Element& element);
std::string_view Document_Link(const Document& document, const Element& element);
std::string_view Document_Name(const Document& document, const Element& element);

// The shared records of an element (its picture, its client-side map, its form
// control); null when it has none. Readers go through these, so the record can keep
// them wherever it stores them best.
ImageRecord* Document_ImageOf(const Document& document, const Element& element);
ImageMap* Document_MapOf(const Document& document, const Element& element);
FormControl* Document_ControlOf(const Document& document, const Element& element);

// Append `bytes` to the pool as the element's text, link target or name (a form
// field's value, a form's action, a field's name); false, and the element left as
// it was, when the pool cannot take them or they are longer than the element can
// name (kMaxLinkLength, kMaxNameLength).
bool Document_SetText(Document& document, Element& element, std::string_view bytes);
bool Document_SetLink(Document& document, Element& element, std::string_view bytes);
bool Document_SetName(Document& document, Element& element, std::string_view bytes);

// The builders give an element its shared records through these; false (and
// nothing kept) when memory runs out.
bool Document_SetImage(Document& document, int element, std::shared_ptr<ImageRecord> image);
bool Document_SetMap(Document& document, int element, std::shared_ptr<ImageMap> map);
bool Document_SetControl(Document& document, int element, std::shared_ptr<FormControl> control);

// The first element in chain order whose name is exactly `name`; -1 when none.
int Document_FindName(const Document& document, std::string_view name);
// True when some image of the document has not arrived.
bool Document_ImagesPending(const Document& document);

// Whether the link of `element` counts as visited (Anchor_Visitation_Horizon,
// the global history); maps are never marked.
bool Document_IsVisited(const Document& document, const Element& element);
// Marks every link that has become visited since it was made.
void Document_MarkVisited(Document& document);

}  // namespace kv
