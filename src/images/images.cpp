// Plugging the images subsystem in; see images.h.
#include "images/images.h"

#include "access/converter.h"
#include "images/image_stream.h"

namespace kv {

void Images_Install() {
  Image_SetHooks(&Image_CacheHooks());
  Format_SetBuiltinConstructor(BuiltinConverter::kGifInline, Image_NewGifStream);
  Format_SetBuiltinConstructor(BuiltinConverter::kJpegInline, Image_NewJpegStream);
  Format_SetBuiltinConstructor(BuiltinConverter::kXbmInline, Image_NewXbmStream);
}

}  // namespace kv
