// The SGML lexer as a Stream of the access layer: the "SGMLParser" stream that a
// converter builds for HTML, feeding any structured target (the HTML builder, or
// the readers of maps, the hotlist and the global history). Putting bytes lexes
// them; a block ends with the target's block_done; finishing or aborting the
// stream ends the target too. The class (name and progress texts) is the
// "SGMLParser" class in the language of dialogs and messages.
#pragma once

#include "access/stream.h"
#include "document/structured_stream.h"

namespace kv {

struct BrowserWindow;
struct LoadRequest;

// Takes `target` over: it is ended with the stream, or at once (aborted) when the
// lexer cannot be made, and then null is returned (the failure was reported).
// The expected length for progress is the request's content length.
StreamPtr SGML_NewStream(BrowserWindow* window, StructuredStream* target,
                         const LoadRequest& request);

}  // namespace kv
