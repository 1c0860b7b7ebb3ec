// Text documents: the "PlainText" stream shows a text/plain body (or any text
// the format registry presents as plain text) as a Document of preformatted text
// in the Pre style, through the same builder as HTML. Every byte passes the
// Japanese converter; tabs become tab elements, each line end a line break (CR LF
// is one), and spaces stay.
#pragma once

#include "access/stream.h"

namespace kv {

struct LoadRequest;
struct WindowDocuments;

// The stream for a text body of `request`: bytes put into it become a new
// Document shown in `view`. Null when memory runs out.
StreamPtr PlainText_Create(WindowDocuments& view, const LoadRequest& request);

}  // namespace kv
