// HTML documents: the structured target that turns what the SGML lexer reports
// (tags with their attributes, text, entities) into a Document through the
// builder. It knows tags and white space: it collapses white space in filled
// styles (a line end is a space between two Latin words and nothing next to a
// Japanese character), changes paragraph styles lazily (a style takes effect at
// the next visible character or element), keeps a stack of the styles of open
// elements, reads the title and the client-side maps of the document, and
// resolves link and image URLs against the document's base.
//
// Html_NewPresentation is the entry for the presentation of "text/html": the
// "SGMLParser" stream of a load, delivering the Document to the window.
#pragma once

#include <functional>

#include "access/stream.h"
#include "document/structured_stream.h"

namespace kv {

class Document;
struct LoadRequest;
struct WindowDocuments;

// Told when the document is complete (error 0) or its load failed (the abort
// code); the document belongs to the window's cache.
using DocumentDone = std::function<void(Document* document, int error)>;

// The stream for an HTML body of `request`: bytes put into it become a new
// Document shown in `view` (see document/doc_builder.h). Null when memory runs
// out, after reporting it.
StreamPtr Html_NewPresentation(WindowDocuments& view, const LoadRequest& request,
                               DocumentDone done = {});

// The structured target alone, for a caller that drives the lexer itself; it
// frees itself in finish and abort. Null when memory runs out.
StructuredStream* HtmlStream_Create(WindowDocuments& view, const LoadRequest& request,
                                    DocumentDone done = {});

}  // namespace kv
