// The program's own menu and dialog texts in Qt widgets, and the fonts they are
// drawn in. The command table writes a Japanese mnemonic as "(", 0x1E, the
// letter, 0x1F, a kana, ")"; Qt marks a mnemonic with '&', so that form becomes
// "(&N)". Japanese menus and dialogs are drawn in the font the face map gives
// the Japanese system face, so they look the same on every machine.
#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace kv::shell {

// A menu or dialog text of the program (UTF-8, mnemonics in either form).
QString UiText(const char* utf8);
// Which language the menus (and help, buttons, tooltips) and the dialogs speak.
bool UiText_JapaneseMenus();
bool UiText_JapaneseDialogs();
// The text of a pair in the language of the menus, or of the dialogs.
QString UiText_Menu(const char* english, const char* japanese);
QString UiText_Dialog(const char* english, const char* japanese);
// The mapped Japanese face at a point size.
QFont UiText_JapaneseFont(int points = 9);
// Gives `widget` the Japanese font when `japanese` is set (its children inherit it).
void UiText_UseFont(QWidget& widget, bool japanese);

}  // namespace kv::shell
