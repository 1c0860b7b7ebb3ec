// Drawing an image element: the picture in its box with the link frame, or the
// placeholder (frame, alternative text, and a red cross when it failed).
#include "core/preferences.h"
#include "document/image_hooks.h"
#include "layout/render_internal.h"
#include "platform/picture.h"

namespace kv {

namespace {

// Red is used only for the cross over a picture that failed.
constexpr Color kRed{255, 0, 0};

}  // namespace

void Render_Image(const RenderContext& c, const Element& e) {
  const ImageRecord* image = Document_ImageOf(c.document, e);
  if (!image) return;
  Painter& p = c.painter;
  const int border = c.sheet.image_border;
  const Rect box = c.OnDevice(e);
  // A linked or client-map image gets a frame in the anchor colour, or in the visited anchor
  // colour once visited. The picture then shrinks by the border on each side, so the frame takes
  // the band between box and inner.
  const bool framed = (e.link_flags & (LINK_IS_LINK | LINK_CLIENT_MAP)) != 0;
  const Rect inner =
      framed ? Rect{box.left + border, box.top + border, box.right - border, box.bottom - border}
             : box;
  const Preferences& prefs = Prefs();
  const Color frame =
      !framed ? kWindowText
              : Color_FromPrefs((e.link_flags & LINK_VISITED) ? prefs.anchor_color_visited
                                                              : prefs.anchor_color);
  const platform::Picture* picture = image->Pixels();
  // On a printer any picture with a nonzero size is stretched into inner. On a screen it must
  // match inner exactly: with an inner of 100 by 50, a 100 by 50 picture is drawn and a 120 by 50
  // one gets the placeholder.
  const bool fits = picture && picture->width > 0 && picture->height > 0 &&
                    (c.options.printer || (picture->width == inner.right - inner.left &&
                                           picture->height == inner.bottom - inner.top));
  if (!image->Failed() && fits) {
    p.Image(*picture, inner);
    // The frame is drawn after the picture, over the border band left outside inner.
    if (framed) p.FrameRect(box, border, frame);
    return;
  }
  // The placeholder always has a frame, in the window text colour when the image is not a link.
  p.FrameRect(box, border, frame);
  if (const Font* font = Style_Font(c.sheet, 0, 0, c.fonts)) {
    // The text starts two borders in from the top and left and one border in from the right and
    // bottom, and is wrapped to that width.
    const Rect text_box{box.left + 2 * border, box.top + 2 * border, box.right - border,
                        box.bottom - border};
    Render_TextInBox(p, *font, text_box, Document_Text(c.document, e), kWindowText, true);
  }
  if (image->Failed()) {
    // The cross is inset one pixel beyond the border and is skipped when the box leaves no room: a
    // box 6 wide with border 2 gives l = left+3 and r = left+2, so nothing is drawn.
    const int inset = border + 1;
    const int l = box.left + inset, t = box.top + inset;
    const int r = box.right - 1 - inset, b = box.bottom - 1 - inset;
    if (r > l && b > t) {
      p.Line(l, t, r, b, kRed);
      p.Line(l, b, r, t, kRed);
    }
  }
}

}  // namespace kv
