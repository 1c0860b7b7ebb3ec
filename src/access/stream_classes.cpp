// The names and progress texts of the stream kinds in both languages; see
// stream_classes.h. Japanese texts are written here in UTF-8 and turned into
// engine bytes once, on first use.
#include "access/stream_classes.h"

#include <array>

#include "core/preferences.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

struct ClassTexts {
  const char* name;
  const char* progress;
  const char* progress_sized;
};

constexpr int kKinds = static_cast<int>(StreamKind::kNetToText) + 1;

// Indexed by StreamKind; English first, then Japanese.
constexpr std::array<std::array<ClassTexts, 2>, kKinds> kTexts = {{
    {{{"SGMLParser", "Receiving HTML document: %s", "Receiving HTML document (%s): %s"},
      {"SGMLParser", "HTMLドキュメントを受信中: %s", "HTMLドキュメントを受信中 (%s): %s"}}},
    {{{"PlainText", "Receiving text file: %s", "Receiving text file (%s): %s"},
      {"テキスト", "テキストファイルを受信中: %s", "テキストファイルを受信中 (%s): %s"}}},
    {{{"GIF", "Receiving inline GIF image: %s", "Receiving inline GIF image (%s): %s"},
      {"GIF", "GIFイメージを受信中: %s", "GIFイメージを受信中(%s): %s"}}},
    {{{"JPEG", "Receiving inline JPEG image: %s", "Receiving inline JPEG image (%s): %s"},
      {"JPEG", "JPEGイメージを受信中: %s", "JPEGイメージを受信中 (%s): %s"}}},
    {{{"XBM", "Receiving inline XBM image: %s", "Receiving inline XBM image (%s): %s"},
      {"XBM", "XBMイメージを受信中 %s", "XBMイメージを受信中 (%s): %s"}}},
    {{{"FileWriter", "Transferring file (unknown length?): %s", "Transferring file (%s): %s"},
      {"FileWriter", "ファイルの転送中: %s", "ファイルの転送中 (%s): %s"}}},
    // The line-end converter shows the texts of the stream it wraps.
    {{{"NetToText", "", ""}, {"NetToText", "", ""}}},
}};

using ClassTable = std::array<std::array<StreamClass, 2>, kKinds>;

ClassTable& Classes() {
  static ClassTable classes = [] {
    ClassTable table;
    for (int kind = 0; kind < kKinds; ++kind) {
      for (int japanese = 0; japanese < 2; ++japanese) {
        const ClassTexts& t = kTexts[kind][japanese];
        auto bytes = [&](const char* utf8) { return japanese ? platform::Sjis(utf8) : utf8; };
        table[kind][japanese] =
            StreamClass{bytes(t.name), bytes(t.progress), bytes(t.progress_sized), nullptr};
      }
    }
    return table;
  }();
  return classes;
}

}  // namespace

const StreamClass& StreamClass_For(StreamKind kind, bool japanese) {
  return Classes()[static_cast<int>(kind)][japanese ? 1 : 0];
}

const StreamClass& StreamClass_For(StreamKind kind) {
  return StreamClass_For(kind, Prefs().use_japanese_dlgmsg);
}

void StreamClass_SetStartup(StreamKind kind, StateFn startup) {
  for (StreamClass& variant : Classes()[static_cast<int>(kind)])
    variant.startup = startup;
}

}  // namespace kv
