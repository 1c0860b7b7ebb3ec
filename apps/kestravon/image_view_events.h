// What the document views do as inline pictures arrive: a picture whose size
// layout did not know lays the document out again (when Reformat_Handling asks
// for it), and new rows of a picture redraw the boxes on screen that show it.
#pragma once

namespace kv {

void ImageViewEvents_Install();

}  // namespace kv
