// What the status line shows while a stream receives: the stream class's progress
// text with the size (when known) and the URL, and the size in a short form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

struct BrowserWindow;
struct LoadRequest;
struct StreamClass;
class Stream;

// "998 bytes", "9,998 bytes", "999 KB", "1.5 MB".
std::string Size_Text(std::int64_t size);
// The class's progress text for a load of `length` bytes (0: unknown) of `url`; the
// URL is shown without its password. Empty for a class that shows none.
std::string Progress_Text(const StreamClass& stream_class, std::int64_t length,
                          std::string_view url);
// Shows the progress text of the stream's class in the window's status line and,
// when the request knows its length, sets the progress range to it.
void Progress_Begin(BrowserWindow* window, const Stream& stream, const LoadRequest& request);

}  // namespace kv
