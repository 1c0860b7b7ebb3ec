// Lists and definition lists: the list stack, item numbers and bullets, and the
// indentation of definitions; see doc_builder.h.
//
// The stack holds kListStackSize levels. Deeper levels are only counted, so that
// every list end still pairs with its beginning: they keep their LIST_BEGIN and
// LIST_END, and each of their items starts a new line with no marker.
#include <charconv>
#include <climits>

#include "document/doc_builder.h"
#include "document/tag_table.h"

namespace kv {

namespace {

void CloseDefinition(DocBuilder& b) {
  if (!b.definition_indent) return;
  Document_AddElement(b, EL_OUTDENT);
  b.definition_indent = false;
}

// The innermost level, when the stack holds it.
ListLevel* Innermost(DocBuilder& b) {
  if (b.list_depth == 0 || b.list_depth > kListStackSize) return nullptr;
  return &b.lists[static_cast<std::size_t>(b.list_depth - 1)];
}

}  // namespace

void Builder_ListBegin(DocBuilder& b, int tag) {
  CloseDefinition(b);
  Builder_LineBreak(b);
  Document_AddElement(b, EL_LIST_BEGIN);
  if (b.list_depth == INT_MAX) return;
  ++b.list_depth;
  if (ListLevel* level = Innermost(b)) *level = {tag, 0};
}

void Builder_ListEnd(DocBuilder& b) {
  if (b.list_depth == 0) return;
  if (ListLevel* level = Innermost(b); level && level->items > 0) {
    Document_AddElement(b, EL_ITEM_END);
    b.suppress_paragraph = false;
  }
  Builder_LineBreak(b);
  Document_AddElement(b, EL_LIST_END);
  --b.list_depth;
}

void Builder_ListItem(DocBuilder& b) {
  if (b.list_depth == 0) return;
  Builder_LineBreak(b);
  ListLevel* level = Innermost(b);
  if (!level) return;
  if (level->items > 0) Document_AddElement(b, EL_ITEM_END);
  if (level->items < INT_MAX) ++level->items;
  switch (level->tag) {
    case HTML_OL: {
      char number[16];
      auto end = std::to_chars(number, number + sizeof number - 1, level->items).ptr;
      *end++ = ' ';
      Builder_AddString(b, std::string_view(number, static_cast<std::size_t>(end - number)));
      b.suppress_paragraph = true;
      break;
    }
    case HTML_UL:
      Builder_AddString(b, b.list_depth % 2 == 1 ? "* " : "- ");
      b.suppress_paragraph = true;
      break;
    case HTML_DL:
      b.suppress_paragraph = true;
      break;
    default:  // DIR and MENU items have no marker
      break;
  }
  Document_AddElement(b, EL_ITEM_BEGIN);
  b.line_start = true;
}

void Builder_DefListBegin(DocBuilder& b) {
  Builder_ListBegin(b, HTML_DL);
  b.definition_indent = false;
}

void Builder_DefListEnd(DocBuilder& b) {
  CloseDefinition(b);
  Builder_ListEnd(b);
}

void Builder_DefTerm(DocBuilder& b) {
  Builder_LineBreak(b);
  CloseDefinition(b);
}

void Builder_DefData(DocBuilder& b) {
  Builder_LineBreak(b);
  if (b.definition_indent) return;
  Document_AddElement(b, EL_INDENT);
  b.definition_indent = true;
}

}  // namespace kv
