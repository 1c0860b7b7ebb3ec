// Engine text in Qt widgets; see engine_text.h.
#include "shell/engine_text.h"

#include "platform/text_codec.h"

namespace kv::shell {

QString EngineText_ToQString(std::string_view bytes) {
  if (auto utf8 = platform::Cp932ToUtf8(bytes)) {
    return QString::fromUtf8(utf8->data(), static_cast<qsizetype>(utf8->size()));
  }
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace kv::shell
