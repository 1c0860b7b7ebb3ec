// The tag and entity tables; see tag_table.h.
#include "document/tag_table.h"

#include <algorithm>
#include <array>

#include "core/str.h"

namespace kv {

namespace {

using Names = std::string_view;
using enum ContentModel;

// An attribute's number is its position in its list, so reordering or inserting a name changes the
// numbers every target uses. The lists need not be sorted (kDl is not), because
// TagInfo_FindAttribute scans them in order.
constexpr Names kIdIndexLang[] = {"ID", "INDEX", "LANG"};
constexpr Names kA[] = {"EFFECT", "HREF", "ID",  "METHODS", "NAME",
                        "PRINT",  "REL",  "REV", "SHAPE",   "TITLE"};
constexpr Names kArea[] = {"COORDS", "HREF", "NOHREF", "SHAPE"};
constexpr Names kHref[] = {"HREF"};
constexpr Names kDl[] = {"ID", "COMPACT", "INDEX"};
constexpr Names kForm[] = {"ACTION", "ID", "INDEX", "LANG", "METHOD"};
constexpr Names kImg[] = {"ALIGN", "ALT", "HEIGHT", "ISMAP", "SRC", "USEMAP", "WIDTH"};
// With 12 names this is the longest list, which is why kMaxAttributes (20) leaves room for any
// tag.
constexpr Names kInput[] = {"ALIGN", "CHECKED", "DISABLED", "ERROR", "MAX",  "MAXLENGTH",
                            "MIN",   "NAME",    "SIZE",     "SRC",   "TYPE", "VALUE"};
constexpr Names kAction[] = {"ACTION"};
constexpr Names kAlignIdLangIndex[] = {"ALIGN", "ID", "LANG", "INDEX"};
constexpr Names kLi[] = {"ID", "LANG", "INDEX", "SRC"};
constexpr Names kLink[] = {"HREF", "IDREF", "METHODS", "REL", "REV"};
constexpr Names kName[] = {"NAME"};
constexpr Names kNextId[] = {"N"};
constexpr Names kOl[] = {"COMPACT", "ID", "LANG", "INDEX"};
constexpr Names kOption[] = {"DISABLED", "LANG", "SELECTED", "VALUE"};
constexpr Names kSelect[] = {"ERROR", "LANG", "MULTIPLE", "NAME", "SIZE"};
constexpr Names kTab[] = {"ALIGN", "AT"};
constexpr Names kTable[] = {"BORDER", "ID", "INDEX", "LANG"};
constexpr Names kCell[] = {"ALIGN", "COLSPAN", "ROWSPAN", "TAG"};
constexpr Names kTextArea[] = {"COLS", "DISABLED", "ERROR", "LANG", "NAME", "ROWS"};
constexpr Names kId[] = {"ID"};
constexpr Names kUl[] = {"COMPACT", "ID", "INDEX", "LANG", "PLAIN", "WRAP"};

// Tags with this empty list have no attributes; TagInfo_FindAttribute on it returns -1 without
// comparing anything.
constexpr std::span<const Names> kNoAttributes{};

// Each tag's position here is its HtmlTag number, and the names must stay sorted ignoring case for
// the binary search in TagTable_FindTag. "H7" sorts before "HEAD" because '7' is below 'E', and
// "LISTING" before "LIT".
constexpr TagInfo kTags[] = {
    {"A", kA, CONTENT_MIXED},
    {"ADDED", kIdIndexLang, CONTENT_MIXED},
    {"ADDRESS", kNoAttributes, CONTENT_MIXED},
    {"AREA", kArea, CONTENT_EMPTY},
    {"ARG", kIdIndexLang, CONTENT_MIXED},
    {"B", kNoAttributes, CONTENT_UNNESTED},
    {"BASE", kHref, CONTENT_MIXED},
    {"BLOCKQUOTE", kNoAttributes, CONTENT_MIXED},
    {"BODY", kNoAttributes, CONTENT_MIXED},
    {"BR", kIdIndexLang, CONTENT_EMPTY},
    {"CITE", kIdIndexLang, CONTENT_MIXED},
    {"CMD", kIdIndexLang, CONTENT_MIXED},
    {"CODE", kIdIndexLang, CONTENT_MIXED},
    {"COMMENT", kNoAttributes, CONTENT_MIXED},
    {"DD", kIdIndexLang, CONTENT_EMPTY},
    {"DFN", kIdIndexLang, CONTENT_MIXED},
    {"DIR", kIdIndexLang, CONTENT_MIXED},
    {"DL", kDl, CONTENT_MIXED},
    {"DT", kIdIndexLang, CONTENT_EMPTY},
    {"EM", kIdIndexLang, CONTENT_UNNESTED},
    {"FORM", kForm, CONTENT_MIXED},
    {"H1", kIdIndexLang, CONTENT_MIXED},
    {"H2", kIdIndexLang, CONTENT_MIXED},
    {"H3", kIdIndexLang, CONTENT_MIXED},
    {"H4", kIdIndexLang, CONTENT_MIXED},
    {"H5", kIdIndexLang, CONTENT_MIXED},
    {"H6", kIdIndexLang, CONTENT_MIXED},
    {"H7", kIdIndexLang, CONTENT_MIXED},
    {"HEAD", kNoAttributes, CONTENT_MIXED},
    {"HR", kIdIndexLang, CONTENT_EMPTY},
    {"HTML", kNoAttributes, CONTENT_MIXED},
    {"I", kIdIndexLang, CONTENT_UNNESTED},
    {"IMG", kImg, CONTENT_EMPTY},
    {"INPUT", kInput, CONTENT_EMPTY},
    {"ISINDEX", kAction, CONTENT_EMPTY},
    {"KBD", kIdIndexLang, CONTENT_MIXED},
    {"L", kAlignIdLangIndex, CONTENT_MIXED},
    {"LI", kLi, CONTENT_EMPTY},
    {"LINK", kLink, CONTENT_EMPTY},
    {"LISTING", kNoAttributes, CONTENT_LITERAL},
    {"LIT", kIdIndexLang, CONTENT_MIXED},
    {"MAP", kName, CONTENT_MIXED},
    {"MENU", kIdIndexLang, CONTENT_MIXED},
    {"NEXTID", kNextId, CONTENT_EMPTY},
    {"OL", kOl, CONTENT_MIXED},
    {"OPTION", kOption, CONTENT_EMPTY},
    {"P", kAlignIdLangIndex, CONTENT_EMPTY},
    {"PLAINTEXT", kNoAttributes, CONTENT_LITERAL},
    {"PRE", kIdIndexLang, CONTENT_MIXED},
    {"Q", kIdIndexLang, CONTENT_MIXED},
    {"S", kIdIndexLang, CONTENT_UNNESTED},
    {"SAMP", kIdIndexLang, CONTENT_MIXED},
    {"SELECT", kSelect, CONTENT_MIXED},
    {"STRIKE", kIdIndexLang, CONTENT_UNNESTED},
    {"STRONG", kIdIndexLang, CONTENT_UNNESTED},
    {"TAB", kTab, CONTENT_EMPTY},
    {"TABLE", kTable, CONTENT_MIXED},
    {"TD", kCell, CONTENT_MIXED},
    {"TEXTAREA", kTextArea, CONTENT_MIXED},
    {"TH", kCell, CONTENT_MIXED},
    {"TITLE", kIdIndexLang, CONTENT_MIXED},
    {"TR", kId, CONTENT_MIXED},
    {"TT", kIdIndexLang, CONTENT_UNNESTED},
    {"U", kIdIndexLang, CONTENT_UNNESTED},
    {"UL", kUl, CONTENT_MIXED},
    {"VAR", kIdIndexLang, CONTENT_MIXED},
    {"XMP", kNoAttributes, CONTENT_LITERAL},
};
// Checks only the count against the enum; neither the order nor the spelling is checked.
static_assert(std::size(kTags) == HTML_TAG_COUNT);

// The HTML 2.0 Latin-1 entities and the ISO 8859-1 byte of each; "shy" (the soft
// hyphen) is nothing.
constexpr Names kEntityNames[] = {
    "AElig",  "Aacute", "Acirc",  "Agrave", "Aring",  "Atilde", "Auml",   "Ccedil", "ETH",
    "Eacute", "Ecirc",  "Egrave", "Euml",   "Iacute", "Icirc",  "Igrave", "Iuml",   "Ntilde",
    "Oacute", "Ocirc",  "Ograve", "Oslash", "Otilde", "Ouml",   "THORN",  "Uacute", "Ucirc",
    "Ugrave", "Uuml",   "Yacute", "aacute", "acirc",  "aelig",  "agrave", "amp",    "aring",
    "atilde", "auml",   "ccedil", "copy",   "eacute", "ecirc",  "egrave", "eth",    "euml",
    "gt",     "iacute", "icirc",  "igrave", "iuml",   "lt",     "nbsp",   "ntilde", "oacute",
    "ocirc",  "ograve", "oslash", "otilde", "ouml",   "quot",   "reg",    "shy",    "szlig",
    "thorn",  "uacute", "ucirc",  "ugrave", "uuml",   "yacute", "yuml"};
// Each value is at the same index as its name: "amp" is index 34 and its value is "&". The names
// are sorted by byte value, so every capitalised name comes before the lower-case ones ("ETH"
// before "Eacute", "Yacute" before "aacute"), as TagTable_FindEntity's binary search needs.
constexpr Names kEntityValues[] = {
    "\xC6", "\xC1", "\xC2", "\xC0", "\xC5", "\xC3", "\xC4", "\xC7", "\xD0", "\xC9", "\xCA", "\xC8",
    "\xCB", "\xCD", "\xCE", "\xCC", "\xCF", "\xD1", "\xD3", "\xD4", "\xD2", "\xD8", "\xD5", "\xD6",
    "\xDE", "\xDA", "\xDB", "\xD9", "\xDC", "\xDD", "\xE1", "\xE2", "\xE6", "\xE0", "&",    "\xE5",
    "\xE3", "\xE4", "\xE7", "\xA9", "\xE9", "\xEA", "\xE8", "\xF0", "\xEB", ">",    "\xED", "\xEE",
    "\xEC", "\xEF", "<",    "\xA0", "\xF1", "\xF3", "\xF4", "\xF2", "\xF8", "\xF5", "\xF6", "\"",
    "\xAE", "",     "\xDF", "\xFE", "\xFA", "\xFB", "\xF9", "\xFC", "\xFD", "\xFF"};
// Checks that the two arrays are the same length, not that each value is paired with the right
// name.
static_assert(std::size(kEntityNames) == 70 && std::size(kEntityValues) == 70);

// The table holds spans over the static arrays above, so the reference TagTable_HTML returns stays
// valid for the whole run.
constexpr TagTable kHtml = {kTags, kEntityNames, kEntityValues};

}  // namespace

const TagTable& TagTable_Html() {
  return kHtml;
}

int TagTable_FindTag(const TagTable& table, std::string_view name) {
  // Binary search with a comparison that ignores case, so the table's tags must be sorted the same
  // way. lower_bound gives the first tag not less than the name, which may be a longer name; "hea"
  // lands on "HEAD".
  auto it = std::lower_bound(table.tags.begin(), table.tags.end(), name,
                             [](const TagInfo& tag, std::string_view key) {
                               return Str_CompareNoCase(tag.name, key) < 0;
                             });
  // The match must be equal ignoring case, so "hea" gives -1 while "h1" gives 21, the index of
  // HTML_H1.
  if (it == table.tags.end() || Str_CompareNoCase(it->name, name) != 0) return -1;
  return static_cast<int>(it - table.tags.begin());
}

int TagInfo_FindAttribute(const TagInfo& tag, std::string_view name) {
  // A linear scan of a short list; the index found is the attribute's number in TagAttributes.
  for (std::size_t i = 0; i < tag.attributes.size(); ++i)
    if (Str_EqualNoCase(tag.attributes[i], name)) return static_cast<int>(i);
  return -1;
}

int TagTable_FindEntity(const TagTable& table, std::string_view name) {
  // Compares exactly with string_view ordering, so case matters: "auml" and "Auml" are different
  // entities and "AMP" gives -1.
  auto it = std::lower_bound(table.entity_names.begin(), table.entity_names.end(), name);
  // lower_bound may stop at a longer name with the same start ("eth" lands on "euml"), so equality
  // is checked before the index is returned.
  if (it == table.entity_names.end() || *it != name) return -1;
  return static_cast<int>(it - table.entity_names.begin());
}

}  // namespace kv
