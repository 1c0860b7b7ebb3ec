// NetToText: the line-end converter in front of a text stream. Every line end of
// the network (CR LF, a lone LF, a lone CR) becomes a single CR, the line end of the
// program's text formats, whatever the block boundaries. It shows the progress texts
// of the stream it wraps and runs that stream's start-up step.
#pragma once

#include "access/stream.h"

namespace kv {

// Takes `stream` over; null when it is null.
StreamPtr NetToText_New(StreamPtr stream);

}  // namespace kv
