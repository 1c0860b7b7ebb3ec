// The images subsystem's public face: the decoders (image_decoder.h), the image
// cache and its records (image_cache.h), the loader threads (image_loader.h), the
// events layout and drawing receive (image_events.h). Images_Install plugs the
// cache into the document model and the inline image streams into the converter
// rows.
#pragma once

#include "images/image_cache.h"
#include "images/image_decoder.h"
#include "images/image_events.h"
#include "images/image_loader.h"

namespace kv {

void Images_Install();

}  // namespace kv
