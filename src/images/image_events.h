// What the image cache tells layout and drawing while pictures arrive, for every
// window whose shown document uses the picture. An interface with a do-nothing
// default: the program installs the one that lays out again and redraws.
#pragma once

namespace kv {

struct BrowserWindow;
class Document;
class ImageRecord;

class ImageEvents {
 public:
  virtual ~ImageEvents() = default;
  // The picture's own size became known (or the picture failed, so its box shows
  // the placeholder's size): the document's layout may have to change.
  virtual void SizeKnown(BrowserWindow* /*window*/, Document& /*document*/) {}
  // New rows of the picture were decoded, or it was completed, dropped or failed:
  // the boxes that show it must be drawn again.
  virtual void PixelsChanged(BrowserWindow* /*window*/, Document& /*document*/,
                             const ImageRecord& /*record*/) {}
};

// The installed events; null installs the ones that do nothing.
ImageEvents& Image_Events();
void Image_SetEvents(ImageEvents* events);

// Tells every window that shows `record`.
void Image_NotifySizeKnown(const ImageRecord& record);
void Image_NotifyPixelsChanged(const ImageRecord& record);

}  // namespace kv
