// The installed image events; see image_events.h.
#include "images/image_events.h"

#include "images/image_cache.h"

namespace kv {

namespace {

ImageEvents*& Installed() {
  static ImageEvents nothing;
  static ImageEvents* events = &nothing;
  return events;
}

}  // namespace

ImageEvents& Image_Events() {
  return *Installed();
}

void Image_SetEvents(ImageEvents* events) {
  static ImageEvents nothing;
  Installed() = events ? events : &nothing;
}

void Image_NotifySizeKnown(const ImageRecord& record) {
  for (const ShowingWindow& shown : Image_WindowsShowing(record)) {
    Image_Events().SizeKnown(shown.window, *shown.document);
  }
}

void Image_NotifyPixelsChanged(const ImageRecord& record) {
  for (const ShowingWindow& shown : Image_WindowsShowing(record)) {
    Image_Events().PixelsChanged(shown.window, *shown.document, record);
  }
}

}  // namespace kv
