// The image cache: one shared record per image URL (the full URL, never cut),
// shared by every document and window that shows the picture. A record keeps the
// decoded picture and the compressed file it came from, so a picture that no
// window shows can give up its pixels when memory is short and be decoded again
// from memory, without another load, when it is shown again.
//
// Two bounds hold the cache: the number of records ([Image Caching] Number; a
// record no element refers to is removed to make room, least recently used
// first) and a memory budget ([Image Caching] Memory, in megabytes) over pixels
// and files together, kept by dropping the pixels of pictures no window shows,
// then whole unreferenced records, least recently used first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/image_hooks.h"
#include "images/image_decoder.h"

namespace kv {

struct BrowserWindow;
class Document;

enum class ImageState {
  kMissing,  // not loaded yet, or its load was stopped
  kLoading,  // a load or a decoding from memory is under way
  kLoaded,   // decoded (its pixels may have been dropped since)
  kBroken,   // the load or the decoding failed
};

class CachedImage final : public ImageRecord, public std::enable_shared_from_this<CachedImage> {
 public:
  explicit CachedImage(std::string url) : url(std::move(url)) {}

  bool Missing() const override;
  bool SizeKnown() const override { return size_known; }
  int Width() const override { return width; }
  int Height() const override { return height; }
  const platform::Picture* Pixels() const override;
  bool Failed() const override { return state == ImageState::kBroken; }

  // True when the compressed file is here to decode the picture again.
  bool CanDecodeFromMemory() const { return file_complete && !file.empty(); }
  // The bytes it holds: pixels (also those being decoded) and the file.
  std::size_t MemoryUsed() const;

  const std::string url;
  ImageState state = ImageState::kMissing;
  ImageKind kind = ImageKind::kGif;
  // The tag's WIDTH and HEIGHT before the picture's own size is known, 0 and 0
  // when it gave neither; the picture's size once `size_known`.
  int width = 0;
  int height = 0;
  bool size_known = false;
  platform::Picture picture;              // empty while there are no pixels
  std::unique_ptr<ImageDecoder> decoder;  // while the picture is being decoded
  std::vector<std::uint8_t> file;         // the compressed file as received
  bool file_complete = false;
  // When the picture was last asked for (drawing asks for its pixels).
  mutable std::uint64_t last_use = 0;
};

// The record of `url`, made (missing) when there is none; a new record takes the
// tag's size. Making one may remove an unreferenced record to keep the count.
std::shared_ptr<CachedImage> Image_Find(std::string_view url, int width, int height);
// The record of `url`, or null; nothing is made.
std::shared_ptr<CachedImage> Image_Lookup(std::string_view url);
// The cache's record behind an element's image, or null.
std::shared_ptr<CachedImage> Image_RecordOf(ImageRecord* record);

// Frees pictures and records until the cache is within its memory budget.
void Image_Trim();
// Bytes held by the cache, and its record count.
std::size_t Image_MemoryUsed();
std::size_t Image_RecordCount();

// Every image of the document that is loaded or broken becomes missing again,
// without its pixels or file, so the next load fetches it anew (a reload).
// True when any image was reset.
bool Image_ResetDocument(Document& document);

// Every record and the table (exit, tests).
void Image_FreeAll();

// The image hooks of the document model: Find gives this cache's records.
ImageHooks& Image_CacheHooks();

// The windows whose shown document refers to `record`, with that document.
struct ShowingWindow {
  BrowserWindow* window;
  Document* document;
};
std::vector<ShowingWindow> Image_WindowsShowing(const ImageRecord& record);

}  // namespace kv
