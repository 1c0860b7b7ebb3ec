// Menu and dialog texts; see ui_text.h.
#include "shell/ui_text.h"

#include <QWidget>

#include "core/preferences.h"
#include "platform/text_codec.h"
#include "shell/font_map.h"

namespace kv::shell {

QString UiText(const char* utf8) {
  // A null pointer gives an empty text instead of reaching fromUtf8.
  QString text = QString::fromUtf8(utf8 ? utf8 : "");
  // "(" 0x1E letter 0x1F kana ")" -> "(&letter)"
  for (qsizetype start = text.indexOf(QChar(0x1E)); start >= 0;
       start = text.indexOf(QChar(0x1E), start)) {
    const qsizetype end = text.indexOf(QChar(0x1F), start);
    const qsizetype close = end < 0 ? -1 : text.indexOf(QChar(')'), end);
    // Without a 0x1F, or without a ')' after it, only the 0x1E is removed. The loop then searches
    // again from the same index, which now holds the next character.
    if (close < 0) {
      text.remove(start, 1);
      continue;
    }
    const QString letter = text.mid(start + 1, end - start - 1);
    // For "File(" 0x1E "F" 0x1F kana ")", start is 5, end is 7 and close is 9, so the four
    // characters from index 5 become "&F", giving "File(&F)".
    text.replace(start, close - start, QStringLiteral("&") + letter);
    // Moves past the inserted '&' and letter, so the search resumes at the ')'.
    start += 1 + letter.size();
  }
  return text;
}

bool UiText_JapaneseMenus() {
  return Prefs().use_japanese_menu;
}

bool UiText_JapaneseDialogs() {
  // Japanese menus make the dialogs Japanese as well, whatever the dialog preference says.
  return Prefs().use_japanese_menu || Prefs().use_japanese_dlgmsg;
}

QString UiText_Menu(const char* english, const char* japanese) {
  return UiText(UiText_JapaneseMenus() ? japanese : english);
}

QString UiText_Dialog(const char* english, const char* japanese) {
  return UiText(UiText_JapaneseDialogs() ? japanese : english);
}

QFont UiText_JapaneseFont(int points) {
  // Resolved once per process, so later changes to the face map are not seen. An empty mapping
  // falls back to a fixed family.
  static const QString family = [] {
    QString mapped = FontMap_Family(platform::Sjis("ＭＳ 明朝"));
    return mapped.isEmpty() ? QStringLiteral("IPAMincho") : mapped;
  }();
  QFont font(family);
  font.setPointSize(points);
  return font;
}

void UiText_UseFont(QWidget& widget, bool japanese) {
  // With `japanese` false the widget's font is left unchanged. A font sized in pixels reports a
  // point size of -1, so 9 points is used then.
  if (japanese)
    widget.setFont(
        UiText_JapaneseFont(widget.font().pointSize() > 0 ? widget.font().pointSize() : 9));
}

}  // namespace kv::shell
