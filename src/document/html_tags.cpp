// What the HTML stream does at start and end tags: the action of each tag, then
// the stack of styles of open elements; see html_stream.h.
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "access/url.h"
#include "core/str.h"
#include "document/form_hooks.h"
#include "document/html_stream_state.h"
#include "document/jconv_output.h"
#include "document/map_hooks.h"
#include "document/paragraph_style.h"
#include "document/tag_table.h"

namespace kv {

namespace {

// A start tag's attributes by name.
class Tag {
 public:
  // Looks up the tag's entry in the HTML tag table by its index, which the callers range-check
  // first. It keeps references to the table entry and to the attributes, so a Tag is only used
  // while the lexer's attribute set for this tag is alive.
  Tag(int tag, const TagAttributes& attributes)
      : info_(TagTable_Html().tags[static_cast<std::size_t>(tag)]), attributes_(attributes) {}

  // The name is mapped to an attribute index through the tag's entry. Presence alone counts here,
  // so valueless flags such as ISMAP, CHECKED or SELECTED are true.
  bool Has(std::string_view name) const {
    return attributes_.Has(TagInfo_FindAttribute(info_, name));
  }
  // The value given, or null when the attribute is absent or has none.
  const std::string* Get(std::string_view name) const {
    return attributes_.Value(TagInfo_FindAttribute(info_, name));
  }
  // View points into the lexer's string and is only valid while the attributes live. Copy owns its
  // text, so it can be kept in a record that outlives the tag.
  std::optional<std::string_view> View(std::string_view name) const {
    const std::string* value = Get(name);
    return value ? std::optional<std::string_view>(*value) : std::nullopt;
  }
  std::optional<std::string> Copy(std::string_view name) const {
    const std::string* value = Get(name);
    return value ? std::optional<std::string>(*value) : std::nullopt;
  }

 private:
  const TagInfo& info_;
  const TagAttributes& attributes_;
};

// Elements with empty or unnested content get no stack entry: their start pushes nothing and their
// close pops nothing.
bool Pushes(int tag) {
  const ContentModel content = TagTable_Html().tags[static_cast<std::size_t>(tag)].content;
  return content != ContentModel::CONTENT_EMPTY && content != ContentModel::CONTENT_UNNESTED;
}

// An image or a control stands on the line like a word: a line end before it
// is a space (after a Latin word), and the white space after it separates it
// from what follows.
void BeforeInlineObject(HtmlStream& h) {
  // Only a line end after a Latin word becomes a space. "see", a line end, then an image gives
  // "see " then the image; after a Japanese character (WS_NEWLINE) nothing is added.
  if (h.ws == WS_WORD_NEWLINE) Builder_AddChar(*h.builder, ' ');
}

void AfterInlineObject(HtmlStream& h) {
  // The object now counts as a word, so white space after it is treated as if it followed Latin
  // text, and the builder's line is no longer at its start.
  h.ws = WS_WORD;
  h.builder->line_start = false;
}

bool IsHidden(const FormInput& input) {
  // TYPE is compared without regard to case; an input with no TYPE is not hidden.
  return input.type && Str_EqualNoCase(*input.type, "hidden");
}

std::string Resolve(std::string_view value, std::string_view base) {
  return Url_Resolve(Url_Strip(value), base, URL_ALL);
}

// A URL attribute resolved against the base; empty when absent or blank.
std::string ResolvedOrEmpty(const std::string* value, std::string_view base) {
  // Blank means empty once stripped, so SRC="  " gives an empty string rather than the base
  // itself.
  if (!value || Url_Strip(*value).empty()) return {};
  return Resolve(*value, base);
}

void BeginAnchor(HtmlStream& h, const Tag& t) {
  // Any pending paragraph style is applied before the link opens, so the link starts in the new
  // paragraph.
  h.Flush();
  std::optional<std::string> href;
  if (const std::string* value = t.Get("HREF")) {
    // A place in this document is kept as written, to be found by its name.
    const std::string_view stripped = Url_Strip(*value);
    // HREF=" #top " is kept as "#top" and never resolved against the base.
    href = stripped.starts_with('#') ? std::string(stripped) : Resolve(stripped, h.base);
  }
  // With no HREF, href stays empty and only NAME is passed, so an A with just NAME marks a place
  // without making a link.
  Builder_BeginLink(*h.builder, href, t.View("NAME"), h.detected_code);
}

void BeginImage(HtmlStream& h, const Tag& t) {
  // An IMG without SRC does nothing at all: no flush, no space, and the white-space state is
  // unchanged.
  if (!t.Has("SRC")) return;
  h.Flush();
  BuilderImage image;
  image.src = ResolvedOrEmpty(t.Get("SRC"), h.base);
  // A picture's address goes back into UTF-8 as a link's does; one that lost a
  // character is no address.
  if (h.detected_code == JapaneseCode::kUtf8 && !image.src.empty())
    image.src = Jconv_LinkUtf8(image.src).value_or(std::string());
  // These are copied as written; their meaning is left to the builder.
  image.width = t.Copy("WIDTH");
  image.height = t.Copy("HEIGHT");
  image.align = t.Copy("ALIGN");
  image.alt = t.Copy("ALT");
  image.ismap = t.Has("ISMAP");
  if (const std::string* usemap = t.Get("USEMAP"); usemap && !Url_Strip(*usemap).empty()) {
    // "#name" names a map of this document, whatever the base says.
    const bool here = Url_Strip(*usemap).starts_with('#');
    // USEMAP="#m" resolves against the document's own URL even after a BASE. BeginMap also
    // registers maps with h.url, so the image can find a map defined in this page.
    image.usemap = Resolve(*usemap, here ? h.url : h.base);
  }
  BeforeInlineObject(h);
  Builder_Image(*h.builder, image);
  AfterInlineObject(h);
}

void BeginInput(HtmlStream& h, const Tag& t) {
  h.Flush();
  FormInput input;
  input.checked = t.Has("CHECKED");
  input.disabled = t.Has("DISABLED");
  input.max = t.Copy("MAX");
  input.min = t.Copy("MIN");
  input.name = t.Copy("NAME");
  input.size = t.Copy("SIZE");
  input.type = t.Copy("TYPE");
  input.value = t.Copy("VALUE");
  input.maxlength = t.Copy("MAXLENGTH");
  input.align = t.Copy("ALIGN");
  // Unlike IMG, a present SRC is resolved even when blank.
  if (const std::string* src = t.Get("SRC")) input.src = Resolve(*src, h.base);
  // A hidden input takes no place on the line: no space before it, and the white-space state is
  // left as it was.
  if (!IsHidden(input)) BeforeInlineObject(h);
  Form_Hooks().Input(*h.builder, input);
  if (!IsHidden(input)) AfterInlineObject(h);
}

void BeginMap(HtmlStream& h, const Tag& t) {
  MapHooks& maps = Map_Hooks();
  // A MAP that opens while another is still being read ends the earlier one first. A MAP without
  // NAME leaves no map open, so its AREAs are ignored.
  if (h.map) maps.End(std::move(h.map));
  if (const std::string* name = t.Get("NAME")) h.map = maps.Begin(*name, h.url, h.base);
}

void AddArea(HtmlStream& h, const Tag& t) {
  if (!h.map) return;
  MapAreaAttributes area;
  area.shape = t.Copy("SHAPE");
  area.coords = t.Copy("COORDS");
  // HREF is passed unresolved; the map builder was given url and base at Begin.
  area.href = t.Copy("HREF");
  area.nohref = t.Has("NOHREF");
  Map_Hooks().AddArea(*h.map, area);
}

// The tag's own action, before it is pushed.
void StartTagAction(HtmlStream& h, int tag, const Tag& t) {
  DocBuilder& b = *h.builder;
  // The pending paragraph style is applied before the format or break, so that it lands inside the
  // new paragraph rather than before it.
  auto flushed = [&h](auto&& action) {
    h.Flush();
    action();
  };
  // Literal styles take effect at once, not lazily at the next visible character.
  auto literal_style = [&h](int style) {
    h.SetStyle(style);
    h.Flush();
  };
  switch (tag) {
    case HTML_A:
      BeginAnchor(h, t);
      break;
    case HTML_ADDRESS:
      // Block styles are only recorded here; they take effect at the next visible character or
      // element.
      h.SetStyle(STYLE_ADDRESS);
      break;
    case HTML_AREA:
      AddArea(h, t);
      break;
    case HTML_B:
    case HTML_STRONG:
      flushed([&] { Builder_FormatOn(b, FORMAT_BOLD); });
      break;
    case HTML_BASE:
      // Taken whole, as every address is; one too long for the lexer has no value.
      if (const std::string* href = t.Get("HREF")) h.base = std::string(Url_Strip(*href));
      break;
    case HTML_BLOCKQUOTE:
      h.SetStyle(STYLE_BLOCKQUOTE);
      break;
    case HTML_BR:
      flushed([&] { Builder_LineBreak(b); });
      break;
    case HTML_CITE:
    case HTML_DFN:
    case HTML_EM:
    case HTML_I:
      flushed([&] { Builder_FormatOn(b, FORMAT_ITALIC); });
      break;
    case HTML_CODE:
    case HTML_SAMP:
    case HTML_TT:
    case HTML_VAR:
      flushed([&] { Builder_FormatOn(b, FORMAT_FIXED); });
      break;
    case HTML_DD:
      Builder_DefData(b);
      break;
    case HTML_DIR:
    case HTML_MENU:
    case HTML_OL:
    case HTML_UL:
      Builder_ListBegin(b, tag);
      break;
    case HTML_DL:
      Builder_DefListBegin(b);
      break;
    case HTML_DT:
      Builder_DefTerm(b);
      break;
    case HTML_FORM: {
      const std::string* action = t.Get("ACTION");
      // A FORM without ACTION submits to the base.
      Form_Hooks().Begin(b, action ? Resolve(*action, h.base) : h.base, t.View("METHOD"));
      break;
    }
    case HTML_H1:
    case HTML_H2:
    case HTML_H3:
    case HTML_H4:
    case HTML_H5:
    case HTML_H6:
    case HTML_H7:
      // This relies on HTML_H1..HTML_H7 and STYLE_H1 onward being consecutive and in the same
      // order: H3 gives STYLE_H1 + 2.
      h.SetStyle(STYLE_H1 + (tag - HTML_H1));
      break;
    case HTML_HR:
      flushed([&] { Builder_Rule(b); });
      break;
    case HTML_IMG:
      BeginImage(h, t);
      break;
    case HTML_INPUT:
      BeginInput(h, t);
      break;
    case HTML_ISINDEX: {
      h.Flush();
      std::string action = ResolvedOrEmpty(t.Get("ACTION"), h.base);
      // When ACTION is absent or blank, the base is used instead.
      Builder_IsIndex(b, action.empty() ? h.base : action, std::nullopt);
      break;
    }
    case HTML_KBD:
      flushed([&] { Builder_FormatOn(b, FORMAT_FIXED | FORMAT_BOLD); });
      break;
    case HTML_LI:
      flushed([&] { Builder_ListItem(b); });
      break;
    case HTML_LISTING:
      literal_style(STYLE_LISTING);
      break;
    case HTML_MAP:
      BeginMap(h, t);
      break;
    case HTML_OPTION:
      Form_Hooks().Option(b, t.Has("SELECTED"), t.View("VALUE"));
      break;
    case HTML_P:
      flushed([&] { Builder_Paragraph(b); });
      break;
    case HTML_PLAINTEXT:
      literal_style(STYLE_PLAINTEXT);
      break;
    case HTML_PRE:
      literal_style(STYLE_PRE);
      break;
    case HTML_S:
    case HTML_STRIKE:
      flushed([&] { Builder_FormatOn(b, FORMAT_STRIKE); });
      break;
    case HTML_SELECT:
      h.Flush();
      BeforeInlineObject(h);
      Form_Hooks().SelectBegin(b, t.View("NAME"), t.Has("MULTIPLE"), t.View("SIZE"));
      break;
    case HTML_TEXTAREA:
      h.Flush();
      BeforeInlineObject(h);
      Form_Hooks().TextAreaBegin(b, t.View("COLS"), t.View("NAME"), t.View("ROWS"));
      break;
    case HTML_TITLE:
      // The text half gathers title text into h.title until the close tag hands it to the builder.
      h.title.clear();
      break;
    case HTML_U:
      flushed([&] { Builder_FormatOn(b, FORMAT_UNDERLINE); });
      break;
    case HTML_XMP:
      literal_style(STYLE_XMP);
      break;
    default:
      break;
  }
}

}  // namespace

void HtmlStream_BeginElement(StructuredStream* target, int tag, const TagAttributes& attributes) {
  // Indices outside the tag table are ignored, since they index it.
  if (tag < 0 || static_cast<std::size_t>(tag) >= TagTable_Html().tags.size()) return;
  HtmlStream& h = *static_cast<HtmlStream*>(target);
  // The action runs first, so the pair pushed below records the style that the action set, even if
  // it is still pending. H2, for example, pushes STYLE_H2.
  StartTagAction(h, tag, Tag(tag, attributes));
  // Past kStyleStackSize entries, an element still gets its action but no entry.
  if (!Pushes(tag) || h.styles.size() >= kStyleStackSize) return;
  try {
    h.styles.push_back({h.style, tag});
  } catch (const std::bad_alloc&) {
    // Not pushed, as when the stack is full.
  }
}

void HtmlStream_CloseElement(StructuredStream* target, int tag) {
  if (tag < 0 || static_cast<std::size_t>(tag) >= TagTable_Html().tags.size()) return;
  HtmlStream& h = *static_cast<HtmlStream*>(target);
  DocBuilder& b = *h.builder;
  // The top entry is popped whatever tag it holds. The bottom pair is never popped, so
  // styles.back() below always exists.
  if (Pushes(tag) && h.styles.size() > 1) h.styles.pop_back();
  switch (tag) {
    case HTML_A:
      // The flush happens while the link is still open, as it did when the link began.
      h.Flush();
      Builder_EndLink(b);
      break;
    case HTML_B:
    case HTML_STRONG:
      Builder_FormatOff(b, FORMAT_BOLD);
      break;
    case HTML_CITE:
    case HTML_DFN:
    case HTML_EM:
    case HTML_I:
      Builder_FormatOff(b, FORMAT_ITALIC);
      break;
    case HTML_CODE:
    case HTML_SAMP:
    case HTML_TT:
    case HTML_VAR:
      Builder_FormatOff(b, FORMAT_FIXED);
      break;
    case HTML_KBD:
      Builder_FormatOff(b, FORMAT_BOLD | FORMAT_FIXED);
      break;
    case HTML_S:
    case HTML_STRIKE:
      Builder_FormatOff(b, FORMAT_STRIKE);
      break;
    case HTML_U:
      Builder_FormatOff(b, FORMAT_UNDERLINE);
      break;
    case HTML_DIR:
    case HTML_MENU:
    case HTML_OL:
    case HTML_UL:
      Builder_ListEnd(b);
      break;
    case HTML_DL:
      Builder_DefListEnd(b);
      break;
    case HTML_FORM:
      Form_Hooks().End(b);
      break;
    case HTML_MAP:
      if (h.map) Map_Hooks().End(std::move(h.map));
      break;
    case HTML_SELECT:
      Form_Hooks().SelectEnd(b);
      // The closed control stands on the line like a word, just as an image or input does.
      AfterInlineObject(h);
      break;
    case HTML_TEXTAREA:
      Form_Hooks().TextAreaEnd(b);
      AfterInlineObject(h);
      break;
    case HTML_TITLE:
      Builder_SetTitle(b, h.title);
      break;
    default:
      // Closing any other element restores the style of the element now on top, pending until the
      // next Flush. In BLOCKQUOTE then H2, closing H2 pops its pair and brings back
      // STYLE_BLOCKQUOTE, which was recorded when the H2 pair was pushed.
      h.SetStyle(h.styles.back().style);
      break;
  }
}

}  // namespace kv
