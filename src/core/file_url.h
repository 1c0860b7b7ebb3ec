// Local file names as "file:" URLs, the form the command line, the home page and the
// help page hand to the loader.
//
// A Linux path keeps its bytes: /home/a/b.htm becomes file:///home/a/b.htm. A drive
// path in the old form is still understood: C:\docs\a.htm becomes
// file:///C|/docs/a.htm (':' becomes '|', '\' becomes '/'). A double-byte character
// is stepped over whole, so its second byte is never taken for '\'. Bytes that
// would end or change the path part of a URL (controls, space, '%', '#', '?') are
// escaped, so a file named "C# notes.htm" is loaded whole and not cut at a fragment.
// This is the same form the URL module gives local files.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// "file:///" followed by the path in URL form; the leading '/' of a Linux path is
// not doubled.
std::string FileUrl_FromPath(std::string_view path);

// True for a path that does not depend on the current directory: one that begins
// with '/', or a drive path whose second byte is ':' and third '/' or '\'.
bool FileUrl_IsAbsolutePath(std::string_view path);

// True when the path ends with '/' or '\'.
bool FileUrl_EndsWithSeparator(std::string_view path);

// `directory` + "/" + `name`, without doubling a separator that is already there.
std::string FileUrl_JoinPath(std::string_view directory, std::string_view name);

}  // namespace kv
