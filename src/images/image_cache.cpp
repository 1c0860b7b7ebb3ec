// The image cache; see image_cache.h.
#include "images/image_cache.h"

#include <algorithm>
#include <unordered_map>

#include "access/browser_window.h"
#include "core/preferences.h"
#include "document/document.h"

namespace kv {

namespace {

struct Cache {
  std::unordered_map<std::string, std::shared_ptr<CachedImage>> records;
  std::uint64_t clock = 0;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

void Touch(const CachedImage& record) {
  record.last_use = ++TheCache().clock;
}

// Only the cache holds it: no element of any document refers to it.
bool Unreferenced(const std::shared_ptr<CachedImage>& record) {
  return record.use_count() == 1 && record->state != ImageState::kLoading;
}

std::size_t Budget() {
  return static_cast<std::size_t>(std::max(1, Prefs().image_cache_memory_mb)) * 1024 * 1024;
}

// The least recently used record that `eligible` accepts, or the end.
template <typename Eligible>
auto LeastRecentlyUsed(Eligible eligible) {
  auto& records = TheCache().records;
  auto best = records.end();
  for (auto it = records.begin(); it != records.end(); ++it) {
    if (!eligible(it->second)) continue;
    if (best == records.end() || it->second->last_use < best->second->last_use) best = it;
  }
  return best;
}

bool ShownByAnyWindow(const CachedImage& record) {
  return !Image_WindowsShowing(record).empty();
}

class CacheHooks final : public ImageHooks {
 public:
  std::shared_ptr<ImageRecord> Find(std::string_view url, int width, int height) override {
    return Image_Find(url, width, height);
  }
};

}  // namespace

bool CachedImage::Missing() const {
  switch (state) {
    case ImageState::kMissing:
    case ImageState::kLoading:
      return true;
    case ImageState::kLoaded:
      // Pixels given up to save memory come back by decoding the file again.
      return picture.pixels.empty();
    case ImageState::kBroken:
      return false;
  }
  return false;
}

const platform::Picture* CachedImage::Pixels() const {
  Touch(*this);
  if (decoder && decoder->SizeKnown()) return &decoder->Picture();
  return picture.pixels.empty() ? nullptr : &picture;
}

std::size_t CachedImage::MemoryUsed() const {
  std::size_t pixels = picture.pixels.size();
  if (decoder) pixels += decoder->Picture().pixels.size();
  return pixels * sizeof(std::uint32_t) + file.capacity();
}

std::shared_ptr<CachedImage> Image_Find(std::string_view url, int width, int height) {
  Cache& cache = TheCache();
  std::string key(url);
  if (auto it = cache.records.find(key); it != cache.records.end()) {
    CachedImage& record = *it->second;
    // The first tag that gives both sizes sets them until the picture's own come.
    if (!record.size_known && record.width == 0 && width > 0 && height > 0) {
      record.width = width;
      record.height = height;
    }
    Touch(record);
    return it->second;
  }
  // Room for the new record: the least recently used one nothing refers to goes.
  // When every record is referenced the table grows past its limit.
  int limit = std::max(1, Prefs().image_cache_number);
  while (cache.records.size() >= static_cast<std::size_t>(limit)) {
    auto victim = LeastRecentlyUsed(Unreferenced);
    if (victim == cache.records.end()) break;
    cache.records.erase(victim);
  }
  auto record = std::make_shared<CachedImage>(key);
  if (width > 0 && height > 0) {
    record->width = width;
    record->height = height;
  }
  Touch(*record);
  cache.records.emplace(std::move(key), record);
  return record;
}

std::shared_ptr<CachedImage> Image_Lookup(std::string_view url) {
  auto& records = TheCache().records;
  auto it = records.find(std::string(url));
  return it == records.end() ? nullptr : it->second;
}

std::shared_ptr<CachedImage> Image_RecordOf(ImageRecord* record) {
  auto* cached = dynamic_cast<CachedImage*>(record);
  return cached ? cached->shared_from_this() : nullptr;
}

void Image_Trim() {
  const std::size_t budget = Budget();
  // First the pixels of loaded pictures no window shows: their files stay, so
  // showing them again costs a decoding, not a load.
  while (Image_MemoryUsed() > budget) {
    auto victim = LeastRecentlyUsed([](const std::shared_ptr<CachedImage>& r) {
      return r->state == ImageState::kLoaded && !r->picture.pixels.empty() &&
             r->CanDecodeFromMemory() && !ShownByAnyWindow(*r);
    });
    if (victim == TheCache().records.end()) break;
    victim->second->picture = {};
  }
  // Then whole records nothing refers to.
  while (Image_MemoryUsed() > budget) {
    auto victim = LeastRecentlyUsed(Unreferenced);
    if (victim == TheCache().records.end()) break;
    TheCache().records.erase(victim);
  }
}

std::size_t Image_MemoryUsed() {
  std::size_t total = 0;
  for (const auto& [url, record] : TheCache().records)
    total += record->MemoryUsed();
  return total;
}

std::size_t Image_RecordCount() {
  return TheCache().records.size();
}

bool Image_ResetDocument(Document& document) {
  bool any = false;
  for (const Element& element : document.elements) {
    std::shared_ptr<CachedImage> record = Image_RecordOf(Document_ImageOf(document, element));
    if (!record || record->state == ImageState::kMissing || record->state == ImageState::kLoading) {
      continue;
    }
    record->state = ImageState::kMissing;
    record->picture = {};
    record->file.clear();
    record->file.shrink_to_fit();
    record->file_complete = false;
    record->size_known = false;
    record->width = 0;
    record->height = 0;
    any = true;
  }
  return any;
}

void Image_FreeAll() {
  TheCache().records.clear();
}

ImageHooks& Image_CacheHooks() {
  static CacheHooks hooks;
  return hooks;
}

std::vector<ShowingWindow> Image_WindowsShowing(const ImageRecord& record) {
  std::vector<ShowingWindow> showing;
  for (BrowserWindow* window : Window_List()) {
    Document* document = Window_Documents(window).Current();
    if (!document) continue;
    for (const Element& element : document->elements) {
      if (Document_ImageOf(*document, element) == &record) {
        showing.push_back({window, document});
        break;
      }
    }
  }
  return showing;
}

}  // namespace kv
