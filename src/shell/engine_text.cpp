// Engine text in Qt widgets; see engine_text.h.
#include "shell/engine_text.h"

#include "core/preferences.h"
#include "platform/text_codec.h"

namespace kv::shell {

namespace {

QString FromUtf8(const std::string& utf8) {
  // The explicit length keeps any embedded zero bytes instead of stopping at the first one.
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

QString EngineText_ToQString(std::string_view bytes) {
  const Preferences& prefs = Prefs();
  // Conversion mode and the no-break-space byte both come from the preferences at each call, so a
  // change to them takes effect on the next text shown.
  return FromUtf8(platform::EngineToUtf8(bytes, platform::TextModeFor(prefs.code_conversion),
                                         static_cast<unsigned char>(prefs.nbsp)));
}

QString ProgramText_ToQString(std::string_view bytes) {
  // Program texts ignore the preferences: the mode is always Shift-JIS, with 0x7F passed where the
  // preference's nbsp byte would go.
  return FromUtf8(platform::EngineToUtf8(bytes, platform::TextMode::kShiftJis, 0x7F));
}

std::string EngineText_FromQString(const QString& text) {
  // The text goes through UTF-8 so that the same preference-driven mode as EngineText_ToQString
  // writes it back as engine bytes.
  const QByteArray utf8 = text.toUtf8();
  const Preferences& prefs = Prefs();
  return platform::Utf8ToEngine(std::string_view(utf8.constData(), utf8.size()),
                                platform::TextModeFor(prefs.code_conversion),
                                static_cast<unsigned char>(prefs.nbsp));
}

}  // namespace kv::shell
