// The Gopher client: one "gopher:" request fetched for the proxy server over one
// connection, its answer an HTTP/1.0 response into a FetchSink. One selector line
// goes out; a menu ('1'), a search's results ('7') and a phone book's ('2') come
// back as pages of links and text as they arrive, any other item as a file typed
// by its item type (text, GIF, HTML, sound, BinHex, uuencoded) or, for '5' and
// '9', by its name in the browser. A search or phone book without words is a page
// that asks for them. The connection is closed on every end.
#pragma once

#include <memory>
#include <string>

#include "core/async.h"
#include "protocols/fetch_sink.h"

namespace kv {

struct GopherFetchInput {
  std::string method;  // only GET is served
  std::string host;    // as ParseTargetUrl keeps it
  std::uint16_t port = 70;
  std::string path;  // from the first '/', escaped, with any "?words"
  std::string url;   // the address, for the search pages' titles
};

std::unique_ptr<FrameData> GopherFetch_New(GopherFetchInput input, std::unique_ptr<FetchSink> sink);
int Gopher_Fetch(BrowserWindow* window, int state, FrameDataPtr& data);

// The Content-Type field of an item type's file ("" when the browser types it by
// name), with a Content-Transfer-Encoding for the text codings of binary files.
std::string Gopher_TypeFields(char type);

}  // namespace kv
