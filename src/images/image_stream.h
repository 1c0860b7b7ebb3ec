// The inline image streams: "image/gif", "image/jpeg" and "image/x-xbitmap" data
// loaded for "www/inline_image" goes into the record of the picture that asked
// for it. The loader registers each fetch under its URL record before the load
// starts; a redirect keeps that URL record, so a redirected picture is still
// stored in the record that asked for it, never looked up again under its new
// address.
#pragma once

#include "access/converter.h"

namespace kv {

class CachedImage;
struct UrlRecord;

// A fetch of `record` by the load of `url` begins or ends.
void Image_BeginFetch(const UrlRecord* url, std::shared_ptr<CachedImage> record);
void Image_EndFetch(const UrlRecord* url);

// The converter constructors of the three rows.
StreamPtr Image_NewGifStream(BrowserWindow* window, LoadRequest* request,
                             ConverterParameter* parameter, FormatAtom input, FormatAtom output,
                             StreamPtr sink);
StreamPtr Image_NewJpegStream(BrowserWindow* window, LoadRequest* request,
                              ConverterParameter* parameter, FormatAtom input, FormatAtom output,
                              StreamPtr sink);
StreamPtr Image_NewXbmStream(BrowserWindow* window, LoadRequest* request,
                             ConverterParameter* parameter, FormatAtom input, FormatAtom output,
                             StreamPtr sink);

}  // namespace kv
