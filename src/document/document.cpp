// The document record: creation, attaching and detaching, the copy for printing,
// and the pool and element appends; see document.h.
#include "document/document.h"

#include <algorithm>
#include <new>

#include "access/load_request.h"
#include "access/url.h"
#include "access/url_record.h"
#include "core/preferences.h"
#include "document/form_hooks.h"
#include "document/history_hooks.h"
#include "document/image_hooks.h"
#include "document/layout_hooks.h"
#include "document/view_hooks.h"
#include "document/window_documents.h"

namespace kv {

bool Element_IsFormControl(ElementType type) {
  return (type >= EL_TEXT_FIELD && type <= EL_TEXT_AREA) || type == EL_MULTI_LIST ||
         type == EL_HIDDEN || type == EL_IMAGE_SUBMIT;
}

Document::Document() = default;
Document::~Document() = default;

namespace {

// The length of a load sizes at most this much in advance.
constexpr std::size_t kMaxReserve = std::size_t{64} << 20;
// A page makes an element for every few bytes; this many bytes per element
// reserved is more than most pages need.
constexpr std::size_t kBytesPerElement = 8;

}  // namespace

Document* Document_Create(WindowDocuments& view, const LoadRequest& request, bool with_source) {
  std::unique_ptr<Document> made;
  // When the length of the load is known, the pool, the array and the source get
  // their likely size at once: growing by doubling copies them, and during a copy
  // the old and the new one are both in memory, which sets the peak of a large
  // page. Room reserved but never written costs no memory. The length comes from
  // outside, so it is capped.
  const std::size_t expected =
      std::min(static_cast<std::size_t>(std::max(request.content_length, 0)), kMaxReserve);
  try {
    made = std::make_unique<Document>();
    made->pool.reserve(std::max(kInitialPool, expected));
    made->elements.reserve(std::max(kInitialElements, expected / kBytesPerElement));
    if (with_source) made->source.emplace().reserve(expected);
    if (request.url) made->url = Url_WithoutAnchor(request.url->current);
    made->private_url = (request.flags & kLoadPrivateUrl) != 0;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  made->style_sheet = Layout_Hooks().FindStyleSheet(Prefs().default_style_sheet);
  const std::string url = made->url;
  Document* document = DocCache_Insert(view, url, std::move(made));
  if (!document) return nullptr;
  Document_Attach(*document, view);
  if (request.flags & kLoadRecordHistory) {
    HistoryHooks& history = History_Hooks();
    history.RecordInWindow(view.window, url);
    // Back and Forward may hold it; the global history's file may not.
    if (!document->private_url) history.RecordVisit(url, std::nullopt, history.Now());
  }
  return document;
}

void Document_Free(WindowDocuments& view, Document* document) {
  if (!document) return;
  if (view.current == document) view.current = nullptr;
  auto& entries = view.cache.entries;
  auto it = std::find_if(entries.begin(), entries.end(), [&](const DocumentCache::Entry& e) {
    return e.document.get() == document;
  });
  // Destroying the record drops its references on image, map and control records.
  if (it != entries.end()) entries.erase(it);
}

void Document_Attach(Document& document, WindowDocuments& view) {
  if (view.current != &document) {
    if (view.current) Document_Detach(*view.current, view);
    ++document.windows_showing;
    view.current = &document;
    View_Hooks().SetScroll(view.window, {document.saved_scroll_x, document.saved_scroll_y});
  }
  View_Hooks().RefreshTitle(view.window, document);
  Form_Hooks().ShowControls(document, true);
}

void Document_Detach(Document& document, WindowDocuments& view) {
  if (view.current != &document) return;
  Form_Hooks().ShowControls(document, false);
  const ScrollPosition position = View_Hooks().Scroll(view.window);
  document.saved_scroll_x = position.x;
  document.saved_scroll_y = position.y;
  if (document.windows_showing > 0) --document.windows_showing;
  view.current = nullptr;
  if (!document.complete) Document_Free(view, &document);
}

std::unique_ptr<Document> Document_Copy(const Document& document) {
  try {
    auto copy = std::make_unique<Document>();
    copy->url = document.url;
    copy->title = document.title;
    copy->pool = document.pool;
    const std::size_t count = document.elements.size();
    copy->elements.reserve(count + count / 4);
    copy->elements.assign(document.elements.begin(), document.elements.end());
    copy->records = document.records;
    copy->last_element = document.last_element;
    copy->style_sheet = document.style_sheet;
    copy->complete = document.complete;
    copy->pool_limit = document.pool_limit;
    copy->element_limit = document.element_limit;
    return copy;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool Document_AppendText(Document& document, std::string_view bytes) {
  std::string& pool = document.pool;
  const std::size_t used = pool.size();
  if (used > document.pool_limit || bytes.size() > document.pool_limit - used) {
    document.cut = true;
    return false;
  }
  const std::size_t needed = used + bytes.size();
  if (needed > pool.capacity()) {
    const std::size_t doubled =
        std::min(std::max(pool.capacity() * 2, needed), document.pool_limit);
    try {
      pool.reserve(doubled);
    } catch (const std::bad_alloc&) {
      try {
        pool.reserve(needed);
      } catch (const std::bad_alloc&) {
        return false;
      }
    }
  }
  pool.append(bytes);  // within the capacity: cannot fail
  return true;
}

int Document_AppendElement(Document& document, ElementType type) {
  std::vector<Element>& elements = document.elements;
  const std::size_t count = elements.size();
  if (count >= document.element_limit) {
    document.cut = true;
    return -1;
  }
  if (count == elements.capacity()) {
    const std::size_t doubled =
        std::min(std::max(count * 2, kInitialElements), document.element_limit);
    try {
      elements.reserve(doubled);
    } catch (const std::bad_alloc&) {
      try {
        elements.reserve(std::min(count + 20, document.element_limit));
      } catch (const std::bad_alloc&) {
        return -1;
      }
    }
  }
  const auto index = static_cast<std::int32_t>(count);
  elements.emplace_back();  // within the capacity: cannot fail
  elements.back().type = type;
  if (document.last_element >= 0)
    elements[static_cast<std::size_t>(document.last_element)].next = index;
  document.last_element = index;
  return index;
}

namespace {

// Appends `bytes` and returns where they begin; -1 when they could not be added.
std::int32_t AppendAt(Document& document, std::string_view bytes, std::size_t max) {
  if (bytes.size() > max) return -1;
  const auto offset = static_cast<std::int32_t>(document.pool.size());
  return Document_AppendText(document, bytes) ? offset : -1;
}

}  // namespace

bool Document_SetText(Document& document, Element& element, std::string_view bytes) {
  const std::int32_t offset = AppendAt(document, bytes, kMaxPool);
  if (offset < 0) return false;
  element.text_offset = offset;
  element.text_length = static_cast<std::int32_t>(bytes.size());
  return true;
}

bool Document_SetLink(Document& document, Element& element, std::string_view bytes) {
  const std::int32_t offset = AppendAt(document, bytes, kMaxLinkLength);
  if (offset < 0) return false;
  element.link_offset = offset;
  element.link_length = static_cast<std::uint16_t>(bytes.size());
  return true;
}

bool Document_SetName(Document& document, Element& element, std::string_view bytes) {
  const std::int32_t offset = AppendAt(document, bytes, kMaxNameLength);
  if (offset < 0) return false;
  element.name_offset = offset;
  element.name_length = static_cast<std::uint16_t>(bytes.size());
  return true;
}

namespace {

std::string_view PoolSlice(const Document& document, std::int32_t offset, std::int32_t length) {
  if (offset < 0 || length <= 0) return {};
  const std::string_view pool = document.pool;
  if (static_cast<std::size_t>(offset) >= pool.size()) return {};
  return pool.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

}  // namespace

std::string_view Document_Text(const Document& document, const Element& element) {
  return PoolSlice(document, element.text_offset, element.text_length);
}

std::string_view Document_Link(const Document& document, const Element& element) {
  return PoolSlice(document, element.link_offset, element.link_length);
}

std::string_view Document_Name(const Document& document, const Element& element) {
  return PoolSlice(document, element.name_offset, element.name_length);
}

int Document_FindName(const Document& document, std::string_view name) {
  const auto& elements = document.elements;
  // The chain visits each element once; the step count guards against a bad link.
  std::size_t steps = 0;
  for (std::int32_t i = elements.empty() ? -1 : 0; i >= 0 && steps < elements.size();
       i = elements[static_cast<std::size_t>(i)].next, ++steps) {
    const Element& e = elements[static_cast<std::size_t>(i)];
    if ((e.link_flags & LINK_HAS_NAME) && Document_Name(document, e) == name) return i;
  }
  return -1;
}

bool Document_ImagesPending(const Document& document) {
  return std::any_of(document.records.begin(), document.records.end(),
                     [](const ElementRecords& r) { return r.image && r.image->Missing(); });
}

namespace {

const ElementRecords* RecordsOf(const Document& document, const Element& element) {
  if (element.records == 0 || element.records > document.records.size()) return nullptr;
  return &document.records[element.records - 1];
}

// The element's slot in the side table, made when it has none; null when the
// element does not exist or memory runs out.
ElementRecords* SlotFor(Document& document, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= document.elements.size()) return nullptr;
  Element& element = document.elements[static_cast<std::size_t>(index)];
  if (element.records == 0) {
    try {
      document.records.emplace_back();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    element.records = static_cast<std::uint32_t>(document.records.size());
  }
  return &document.records[element.records - 1];
}

}  // namespace

ImageRecord* Document_ImageOf(const Document& document, const Element& element) {
  const ElementRecords* r = RecordsOf(document, element);
  return r ? r->image.get() : nullptr;
}
ImageMap* Document_MapOf(const Document& document, const Element& element) {
  const ElementRecords* r = RecordsOf(document, element);
  return r ? r->map.get() : nullptr;
}
FormControl* Document_ControlOf(const Document& document, const Element& element) {
  const ElementRecords* r = RecordsOf(document, element);
  return r ? r->control.get() : nullptr;
}

bool Document_SetImage(Document& document, int element, std::shared_ptr<ImageRecord> image) {
  ElementRecords* r = SlotFor(document, element);
  if (r) r->image = std::move(image);
  return r != nullptr;
}
bool Document_SetMap(Document& document, int element, std::shared_ptr<ImageMap> map) {
  ElementRecords* r = SlotFor(document, element);
  if (r) r->map = std::move(map);
  return r != nullptr;
}
bool Document_SetControl(Document& document, int element, std::shared_ptr<FormControl> control) {
  ElementRecords* r = SlotFor(document, element);
  if (r) r->control = std::move(control);
  return r != nullptr;
}

}  // namespace kv
