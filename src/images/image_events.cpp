// The installed image events; see image_events.h.
#include "images/image_events.h"

#include "images/image_cache.h"

namespace kv {

namespace {

ImageEvents& Nothing() {
  static ImageEvents nothing;
  return nothing;
}

ImageEvents*& Installed() {
  static ImageEvents* events = &Nothing();
  return events;
}

// Finding the windows that show a picture walks their documents; with nobody
// listening that walk is skipped.
bool Listening() {
  return Installed() != &Nothing();
}

}  // namespace

ImageEvents& Image_Events() {
  return *Installed();
}

void Image_SetEvents(ImageEvents* events) {
  Installed() = events ? events : &Nothing();
}

void Image_NotifySizeKnown(const ImageRecord& record) {
  if (!Listening()) return;
  for (const ShowingWindow& shown : Image_WindowsShowing(record)) {
    Image_Events().SizeKnown(shown.window, *shown.document);
  }
}

void Image_NotifyPixelsChanged(const ImageRecord& record) {
  if (!Listening()) return;
  for (const ShowingWindow& shown : Image_WindowsShowing(record)) {
    Image_Events().PixelsChanged(shown.window, *shown.document, record);
  }
}

}  // namespace kv
