// The "file" access protocol: a local file read into the stream stack, typed by
// the suffix of its name. A "file:" URL that names another host goes to the FTP
// client instead (the load is "moved" to the same address with "ftp:").
//
// Local paths: "file:///home/a/b.htm" names /home/a/b.htm, escapes decoded (an
// escaped NUL is refused). The drive form of older URLs is still read:
// "file:///C|/dir/a.htm" and "file://C|/dir/a.htm" name C:\dir\a.htm, '|' and '/'
// mapped without touching the second byte of a double-byte character.
//
// Only regular files are read, one block per thread step, so neither a large file
// nor a FIFO or device holds up the program. A missing or unreadable file, or a
// directory, gives kLoadNotFound after the message "'%s' could not be found.".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/async.h"

namespace kv {

// The state function of the protocol, pushed with a LoadData.
int File_Load(BrowserWindow* window, int state, FrameDataPtr& data);

// The local file name of a "file:" URL; nullopt when its host is another machine
// or its path holds an escaped NUL.
std::optional<std::string> File_LocalPath(std::string_view url);

// Whether a URL's host part is a drive letter ("C:" or "C|"), which is local.
bool File_IsDriveHost(std::string_view host);

}  // namespace kv
