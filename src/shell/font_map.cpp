// The face map; see font_map.h.
#include "shell/font_map.h"

#include <string>
#include <vector>

#include "core/str.h"
#include "platform/text_codec.h"

namespace kv::shell {

namespace {

const QString kMincho = QStringLiteral("IPAMincho");
const QString kPMincho = QStringLiteral("IPAPMincho");
const QString kGothic = QStringLiteral("IPAGothic");
const QString kPGothic = QStringLiteral("IPAPGothic");
const QString kMono = QStringLiteral("Liberation Mono");
const QString kSans = QStringLiteral("DejaVu Sans");
const QString kSerif = QStringLiteral("Liberation Serif");

struct Entry {
  std::string face;  // engine bytes
  QString family;
};

const std::vector<Entry>& Table() {
  // The table is built once, on first use; each face is stored through platform::Sjis so that it
  // compares directly with face names as they arrive in engine bytes.
  static const std::vector<Entry> table = [] {
    std::vector<Entry> t;
    auto add = [&](std::string_view utf8, const QString& family) {
      t.push_back({platform::Sjis(utf8), family});
    };
    add("ＭＳ 明朝", kMincho);
    add("ＭＳ Ｐ明朝", kPMincho);
    add("ＭＳ ゴシック", kGothic);
    add("ＭＳ Ｐゴシック", kPGothic);
    add("MS Mincho", kMincho);
    add("MS PMincho", kPMincho);
    add("MS Gothic", kGothic);
    add("MS PGothic", kPGothic);
    add("Courier New", kMono);
    add("Courier", kMono);
    add("Arial", kSans);
    add("Helvetica", kSans);
    add("MS Sans Serif", kSans);
    add("Times New Roman", kSerif);
    add("Times", kSerif);
    return t;
  }();
  return table;
}

}  // namespace

QString FontMap_Family(std::string_view face) {
  // Linear, case-insensitive lookup; the first matching entry wins.
  for (const Entry& e : Table())
    if (Str_EqualNoCase(e.face, face)) return e.family;
  return {};
}

QStringList FontMap_Families(const FontSpec& spec) {
  QString family = FontMap_Family(spec.face);
  if (family.isEmpty()) {
    // With no mapped face, charset 128 picks the Gothic families and any other charset the Latin
    // ones, fixed or proportional as the spec asks.
    if (spec.fixed_pitch)
      family = spec.charset == 128 ? kGothic : kMono;
    else
      family = spec.charset == 128 ? kPGothic : kSans;
  }
  QStringList families{family};
  // IPAGothic is appended as the fallback unless it is already first: "Arial" gives DejaVu Sans
  // then IPAGothic, while an unknown fixed face with charset 128 gives IPAGothic alone.
  if (family != kGothic) families << kGothic;
  return families;
}

}  // namespace kv::shell
