// The document builder: the layer that knows elements. The HTML stream (tags and
// white space, html_stream.h), the plain-text stream and the forms code call it
// to append to one Document: characters (filled or preformatted by the paragraph
// style in force), line breaks, rules, vertical space, style changes with their
// spacing and indentation, character formats, lists with their numbers and
// bullets, links and anchor names, images, ISINDEX, and the title. After each
// block of input it has what exists laid out (or, while the "#fragment" of the
// load has not arrived, keeps the window as it is); it finishes or aborts the
// document at the end.
//
// The document belongs to the window's cache. A builder works on it until its
// stream ends, so the window stops its loads (aborting their streams) before it
// hides or frees the document. Allocation failures drop the element or text
// concerned, silently.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/document.h"
#include "document/sjis.h"

namespace kv {

struct BrowserWindow;
struct LoadRequest;
struct WindowDocuments;

// Lists nested deeper than this still begin, end and break lines, but their
// items get no bullet, number or item markers.
inline constexpr int kListStackSize = 32;
inline constexpr std::size_t kMaxAnchorName = 512;
inline constexpr std::size_t kMaxOptionText = 512;

// What the forms code keeps while a form is read (it sets and clears it); the
// builder collects option and text-area text into it while asked to.
struct BuilderFormState {
  std::int32_t form_element = -1;    // the EL_FORM_BEGIN begun last
  std::int32_t select_element = -1;  // the selection list being read
  int select_kind = 0;
  int option_count = 0;
  int longest_option = 0;
  bool collecting_option = false;
  bool option_selected = false;
  std::string option_text;  // at most kMaxOptionText bytes
  std::optional<std::string> option_value;
  bool collecting_text_area = false;
  std::int32_t text_area_element = -1;  // the EL_TEXT_AREA being read
  std::string text_area;                // its line ends become CR LF
};

struct ListLevel {
  int tag = 0;  // HtmlTag: OL, UL, DL, DIR or MENU
  int items = 0;
};

// An IMG tag as the builder takes it: URLs resolved, the rest as written.
struct BuilderImage {
  std::string src;  // empty when no URL could be made
  std::optional<std::string> width, height, align, alt;
  bool ismap = false;
  std::string usemap;  // empty for none
};

struct DocBuilder {
  WindowDocuments* view = nullptr;
  BrowserWindow* window = nullptr;
  Document* document = nullptr;
  std::int32_t current = -1;  // the element appended last, and the one before it
  std::int32_t previous = -1;
  bool text_open = false;           // the current element is an EL_TEXT that takes more bytes
  bool line_start = true;           // nothing but spaces since the last break
  bool suppress_paragraph = false;  // after a bullet or number: a P adds no space
  bool link_open = false;
  std::int32_t link_offset = -1;
  std::int32_t link_length = 0;
  std::optional<std::string> pending_name;  // for the next text or image
  int style = 0;
  std::uint8_t format = 0;
  // INDENTs made for the style in force; a style change closes exactly these,
  // also when the style was entered without them (right after a list bullet).
  int style_indents = 0;
  std::array<ListLevel, kListStackSize> lists{};
  int list_depth = 0;              // also counts the levels beyond the stack
  bool definition_indent = false;  // an EL_INDENT for DD is open
  BuilderFormState form;
  std::optional<std::string> fragment;  // to show once it has arrived
  bool record_history = false;
  std::int32_t default_image_offset = -1;  // "(Image)" in the pool
  std::int32_t default_image_length = 0;
  // The byte added last, for collapsing spaces and pairing CR LF: each builder
  // has its own.
  unsigned char last_byte = 0;
};

// A builder on a new Document for `request`, shown in `view` (Document_Create);
// null when memory runs out.
std::unique_ptr<DocBuilder> Builder_Create(WindowDocuments& view, const LoadRequest& request,
                                           bool with_source);

// Appends an element of `type` carrying the open link, the pending name (text and
// images only), the style and the format; its index, or -1 when it could not be
// added. Closes the open text element.
int Document_AddElement(DocBuilder& builder, ElementType type);

void Builder_AddChar(DocBuilder& builder, char byte);
// Builder_AddChar for each byte of `run`, with the stretches that need no
// decision (words in a filling style, text between tabs and line ends in a
// preformatted one) appended at once.
void Builder_AddRun(DocBuilder& builder, std::string_view run);
// Always starts a new text element.
void Builder_AddString(DocBuilder& builder, std::string_view text);
void Builder_LineBreak(DocBuilder& builder);
void Builder_Rule(DocBuilder& builder);
void Builder_Paragraph(DocBuilder& builder);
void Builder_Space(DocBuilder& builder, int units);
void Builder_SetStyle(DocBuilder& builder, int style);
void Builder_FormatOn(DocBuilder& builder, std::uint8_t bits);
void Builder_FormatOff(DocBuilder& builder, std::uint8_t bits);

// `href` is absolute (or "#name"); its Japanese part is sent in `code`.
void Builder_BeginLink(DocBuilder& builder, std::optional<std::string_view> href,
                       std::optional<std::string_view> name, JapaneseCode code);
void Builder_EndLink(DocBuilder& builder);
void Builder_Image(DocBuilder& builder, const BuilderImage& image);

void Builder_ListBegin(DocBuilder& builder, int tag);
void Builder_ListEnd(DocBuilder& builder);
void Builder_ListItem(DocBuilder& builder);
void Builder_DefListBegin(DocBuilder& builder);
void Builder_DefListEnd(DocBuilder& builder);
void Builder_DefTerm(DocBuilder& builder);
void Builder_DefData(DocBuilder& builder);

void Builder_SetTitle(DocBuilder& builder, std::string_view title);
void Builder_IsIndex(DocBuilder& builder, std::string_view action,
                     std::optional<std::string_view> prompt);

void Builder_BlockDone(DocBuilder& builder);
// The document is complete: EL_END, laid out, scrolled to its fragment.
void Builder_Finish(DocBuilder& builder);
// The load failed: EL_END and laid out; the document stays incomplete.
void Builder_Abort(DocBuilder& builder);

}  // namespace kv
