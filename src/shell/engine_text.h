// Engine text (bytes, Shift-JIS) shown in Qt widgets.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace kv::shell {

// Shift-JIS to Unicode; bytes that are not valid Shift-JIS show as Latin-1, so
// nothing is dropped from what the user is told.
QString EngineText_ToQString(std::string_view bytes);
// What the user typed, as engine bytes in the conversion mode of the preferences;
// a character the mode cannot write becomes '?'.
std::string EngineText_FromQString(const QString& text);

}  // namespace kv::shell
