// What the document model asks of the inline-image cache. The image subsystem
// owns the shared image records and installs the real hooks at start-up; until
// then images get no record (layout gives such an image no room).
#pragma once

#include <memory>
#include <string_view>

namespace kv {

namespace platform {
struct Picture;
}

// The document's view of a shared image record: elements hold counted
// references; a document asks whether the picture is still missing, layout asks
// its size and drawing its pixels. The image cache keeps its record in a class
// derived from this one.
class ImageRecord {
 public:
  virtual ~ImageRecord() = default;
  // True while the picture has not arrived (not loaded yet, or its load stopped).
  virtual bool Missing() const = 0;
  // True once the picture's own size is known (its header has been read).
  virtual bool SizeKnown() const { return false; }
  virtual int Width() const { return 0; }
  virtual int Height() const { return 0; }
  // The decoded pixels; null while there are none (not decoded yet, dropped to
  // save memory, or the load failed), and then drawing shows a placeholder.
  virtual const platform::Picture* Pixels() const { return nullptr; }
  // True when the load or the decoding failed for good.
  virtual bool Failed() const { return false; }
};

class ImageHooks {
 public:
  virtual ~ImageHooks() = default;
  // The record of the image at `url`, made when there is none. `width` and
  // `height` are what the tag said, 0 and 0 unless it gave both.
  virtual std::shared_ptr<ImageRecord> Find(std::string_view url, int width, int height);
};

// The installed hooks; null installs ones that do nothing.
ImageHooks& Image_Hooks();
void Image_SetHooks(ImageHooks* hooks);

}  // namespace kv
