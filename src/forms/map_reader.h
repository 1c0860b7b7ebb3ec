// The "HTMLToMap" reader of loads whose output is "www/map" (text/html in):
// BASE, MAP and AREA of the file go into the map registry.
#pragma once

#include <optional>
#include <string>

#include "access/converter.h"

namespace kv {

// The converter (registered for text/html -> www/map by Forms_Install).
StreamPtr MapReader_New(BrowserWindow* window, LoadRequest* request, ConverterParameter* parameter,
                        FormatAtom input, FormatAtom output, StreamPtr sink);

// The URL the fetch thread `thread` asked for, under which the maps it reads are
// filed whatever a redirect says; nullopt forgets it.
void MapReader_SetAskedUrl(int thread, std::optional<std::string> url);

}  // namespace kv
