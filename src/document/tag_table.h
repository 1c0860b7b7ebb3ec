// The HTML vocabulary of the SGML lexer: one static table of the 67 tags, each
// with its attribute names and content model, and the 70 named character
// entities. A tag's position in the table is the number by which every target of
// the lexer knows it; an attribute's position in its tag's list is the number of
// that attribute; an entity's position is the number the lexer passes for it.
// These numbers are an interface and never change.
#pragma once

#include <span>
#include <string_view>

namespace kv {

// What the lexer does with an element's content.
enum class ContentModel : int {
  CONTENT_EMPTY = 0,     // no content and no end tag
  CONTENT_LITERAL = 1,   // text up to its own end tag, markup and entities included
  CONTENT_MIXED = 4,     // text and markup; its end tag closes everything opened inside
  CONTENT_UNNESTED = 6,  // character formatting: start and end tags pass one for one
};

struct TagInfo {
  std::string_view name;                         // upper case
  std::span<const std::string_view> attributes;  // upper case, in index order
  ContentModel content;
};

struct TagTable {
  std::span<const TagInfo> tags;                   // sorted by name, ignoring case
  std::span<const std::string_view> entity_names;  // sorted by byte value
  std::span<const std::string_view> entity_values;
};

// The one table, shared by every reader of HTML.
const TagTable& TagTable_Html();

// The index of a tag (names compared ignoring ASCII case), or -1.
int TagTable_FindTag(const TagTable& table, std::string_view name);
// The index of an attribute in the tag's list (ignoring ASCII case), or -1.
int TagInfo_FindAttribute(const TagInfo& tag, std::string_view name);
// The index of an entity (names compared exactly), or -1.
int TagTable_FindEntity(const TagTable& table, std::string_view name);

// The tag indices, in table order.
// clang-format off
enum HtmlTag : int {
  HTML_A, HTML_ADDED, HTML_ADDRESS, HTML_AREA, HTML_ARG, HTML_B, HTML_BASE, HTML_BLOCKQUOTE,
  HTML_BODY, HTML_BR, HTML_CITE, HTML_CMD, HTML_CODE, HTML_COMMENT, HTML_DD, HTML_DFN, HTML_DIR,
  HTML_DL, HTML_DT, HTML_EM, HTML_FORM, HTML_H1, HTML_H2, HTML_H3, HTML_H4, HTML_H5, HTML_H6,
  HTML_H7, HTML_HEAD, HTML_HR, HTML_HTML, HTML_I, HTML_IMG, HTML_INPUT, HTML_ISINDEX, HTML_KBD,
  HTML_L, HTML_LI, HTML_LINK, HTML_LISTING, HTML_LIT, HTML_MAP, HTML_MENU, HTML_NEXTID, HTML_OL,
  HTML_OPTION, HTML_P, HTML_PLAINTEXT, HTML_PRE, HTML_Q, HTML_S, HTML_SAMP, HTML_SELECT,
  HTML_STRIKE, HTML_STRONG, HTML_TAB, HTML_TABLE, HTML_TD, HTML_TEXTAREA, HTML_TH, HTML_TITLE,
  HTML_TR, HTML_TT, HTML_U, HTML_UL, HTML_VAR, HTML_XMP,
  HTML_TAG_COUNT
};
// clang-format on

}  // namespace kv
