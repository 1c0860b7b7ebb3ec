// Engine text (bytes) shown in Qt widgets. Document text and everything made
// from it (titles, status texts, error lines with their arguments) is read by the
// conversion mode of the preferences, the same one-way conversion that drawing
// uses, so a caption shows "Café" where the page does. The program's own literal
// texts are Shift-JIS whatever the mode.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace kv::shell {

// By the conversion mode (Code_Conversion and nbsp of the preferences).
QString EngineText_ToQString(std::string_view bytes);
// A text of the program's own (a message table's title), always Shift-JIS.
QString ProgramText_ToQString(std::string_view bytes);
// What the user typed, as engine bytes in the conversion mode of the preferences;
// a character the mode cannot write becomes '?'.
std::string EngineText_FromQString(const QString& text);

}  // namespace kv::shell
