// Engine text (bytes, Shift-JIS) shown in Qt widgets.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace kv::shell {

// Shift-JIS to Unicode; bytes that are not valid Shift-JIS show as Latin-1, so
// nothing is dropped from what the user is told.
QString EngineText_ToQString(std::string_view bytes);

}  // namespace kv::shell
