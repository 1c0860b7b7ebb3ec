// Links and anchor names, images, the title and ISINDEX; see doc_builder.h.
#include <algorithm>
#include <charconv>

#include "core/str.h"
#include "document/doc_builder.h"
#include "document/form_hooks.h"
#include "document/history_hooks.h"
#include "document/image_hooks.h"
#include "document/jconv.h"
#include "document/jconv_output.h"
#include "document/map_hooks.h"
#include "document/view_hooks.h"
#include "document/window_documents.h"

namespace kv {

namespace {

constexpr std::string_view kIsIndexPrompt = "This is a searchable index.  Enter keyword(s): ";
// The size a tag may give an image: the box layout reserves before the picture
// arrives, kept within what its coordinates can add up.
constexpr int kMaxImageSide = 32767;

// The leading decimal digits of a WIDTH or HEIGHT ("120", " 40px"); 0 when none.
int ImageSide(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return 0;
  text.remove_prefix(start);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) return kMaxImageSide;
  if (error != std::errc() || end == text.data() || value < 0) return 0;
  return std::min(value, kMaxImageSide);
}

std::uint8_t ImageAlign(const std::optional<std::string>& align) {
  if (align && Str_EqualNoCase(*align, "top")) return VALIGN_TOP;
  if (align && Str_EqualNoCase(*align, "middle")) return VALIGN_MIDDLE;
  return VALIGN_BOTTOM;
}

}  // namespace

void Builder_BeginLink(DocBuilder& b, std::optional<std::string_view> href,
                       std::optional<std::string_view> name, JapaneseCode code) {
  b.text_open = false;
  if (href) {
    // The Japanese part of the target goes back into the code the document came
    // in. The code detected stays: the rest of the document is in it too.
    // A document read from UTF-8 sends its links in UTF-8, whatever the mode.
    const std::optional<std::string> target = code == JapaneseCode::kUtf8 ? Jconv_LinkUtf8(*href)
                                              : Jconv_Mode() != 0         ? Jconv_Link(*href, code)
                                                                          : std::string(*href);
    Document& d = *b.document;
    const auto offset = static_cast<std::int32_t>(d.pool.size());
    // A target longer than an element can name, or one that lost a character, is
    // no usable address: no link.
    b.link_open = target && target->size() <= kMaxLinkLength && Document_AppendText(d, *target);
    b.link_offset = b.link_open ? offset : -1;
    b.link_length = b.link_open ? static_cast<std::int32_t>(target->size()) : 0;
  }
  if (name) b.pending_name = std::string(name->substr(0, kMaxAnchorName));
}

void Builder_EndLink(DocBuilder& b) {
  // Text after the link is not part of it.
  b.text_open = false;
  b.link_open = false;
  b.link_offset = -1;
  b.link_length = 0;
}

void Builder_Image(DocBuilder& b, const BuilderImage& image) {
  if (image.src.empty()) {
    Builder_AddString(b, "<IMAGE>");
    return;
  }
  const int index = Document_AddElement(b, EL_IMAGE);
  if (index < 0) return;
  Document& d = *b.document;
  auto element = [&]() -> Element& { return d.elements[static_cast<std::size_t>(index)]; };
  element().text_offset = b.default_image_offset;
  element().text_length = b.default_image_length;
  if (image.alt && !image.alt->empty()) {
    const auto offset = static_cast<std::int32_t>(d.pool.size());
    if (Document_AppendText(d, *image.alt)) {
      element().text_offset = offset;
      element().text_length = static_cast<std::int32_t>(image.alt->size());
    }
  }
  if (image.ismap) element().link_flags |= LINK_SERVER_MAP;
  element().valign = ImageAlign(image.align);
  if (!image.usemap.empty()) {
    element().link_flags |= LINK_CLIENT_MAP;
    Document_SetMap(d, index, Map_Hooks().Use(image.usemap));
  }
  // A click on a map goes where the map says, so the link is never shown visited.
  if (element().link_flags & (LINK_SERVER_MAP | LINK_CLIENT_MAP))
    element().link_flags &= static_cast<std::uint8_t>(~LINK_VISITED);
  int width = 0;
  int height = 0;
  if (image.width && image.height) {
    width = ImageSide(*image.width);
    height = ImageSide(*image.height);
  }
  Document_SetImage(d, index, Image_Hooks().Find(image.src, width, height));
}

void Builder_SetTitle(DocBuilder& b, std::string_view title) {
  Document& d = *b.document;
  d.title = std::string(title);
  if (b.view->current == &d) View_Hooks().RefreshTitle(b.window, d);
  if (b.record_history && !d.private_url) {
    HistoryHooks& history = History_Hooks();
    history.RecordVisit(d.url, title, history.Now());
  }
}

void Builder_IsIndex(DocBuilder& b, std::string_view action,
                     std::optional<std::string_view> prompt) {
  Builder_Rule(b);
  Builder_AddString(b, prompt ? *prompt : kIsIndexPrompt);
  FormHooks& forms = Form_Hooks();
  forms.Begin(b, action, "GET");
  FormInput field;
  field.name = "isindex";
  field.type = "text";
  forms.Input(b, field);
  forms.End(b);
  Builder_Rule(b);
}

}  // namespace kv
