// Engine text in Qt widgets; see engine_text.h.
#include "shell/engine_text.h"

#include "core/preferences.h"
#include "platform/text_codec.h"

namespace kv::shell {

QString EngineText_ToQString(std::string_view bytes) {
  if (auto utf8 = platform::Cp932ToUtf8(bytes)) {
    return QString::fromUtf8(utf8->data(), static_cast<qsizetype>(utf8->size()));
  }
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string EngineText_FromQString(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  const Preferences& prefs = Prefs();
  return platform::Utf8ToEngine(std::string_view(utf8.constData(), utf8.size()),
                                platform::TextModeFor(prefs.code_conversion),
                                static_cast<unsigned char>(prefs.nbsp));
}

}  // namespace kv::shell
