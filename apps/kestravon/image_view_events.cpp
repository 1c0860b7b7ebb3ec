// The image events of the document views; see image_view_events.h.
#include "image_view_events.h"

#include "core/preferences.h"
#include "images/image_events.h"
#include "layout/layout.h"
#include "layout/view_hit.h"

namespace kv {

namespace {

class ViewImageEvents final : public ImageEvents {
 public:
  void SizeKnown(BrowserWindow* window, Document& document) override {
    LayoutView* view = Layout_ViewOf(window);
    if (!view) return;
    // A box of another size moves the last complete line back, so the next pass
    // lays the document out again from there; otherwise only the box is drawn.
    if (Layout_ImagesChanged(document) && Prefs().reformat_handling > 1) {
      Layout_Continue(document, *view);
      return;
    }
    Redraw(*view, document, nullptr);
  }

  void PixelsChanged(BrowserWindow* window, Document& document,
                     const ImageRecord& record) override {
    if (LayoutView* view = Layout_ViewOf(window)) Redraw(*view, document, &record);
  }

 private:
  // The boxes of the picture (all of the visible area without one) that show on
  // the screen; only the visible lines are looked at.
  static void Redraw(LayoutView& view, const Document& document, const ImageRecord* record) {
    const Rect client = view.ClientRect();
    const ScrollPosition at = view.Scroll();
    if (!record) return view.Invalidate(client);
    for (const Rect& box :
         View_ImageBoxes(document, *record, at.y + client.top, at.y + client.bottom)) {
      view.Invalidate({box.left - at.x, box.top - at.y, box.right - at.x, box.bottom - at.y});
    }
  }
};

}  // namespace

void ImageViewEvents_Install() {
  static ViewImageEvents events;
  Image_SetEvents(&events);
}

}  // namespace kv
