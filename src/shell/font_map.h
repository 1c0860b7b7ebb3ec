// Which installed font stands for a face name of a style sheet. The map is
// explicit, so a page looks the same on every machine the set-up script made:
// the Mincho faces are IPAMincho and IPAPMincho, the Gothic faces IPAGothic and
// IPAPGothic, "Courier New" is Liberation Mono, the sans faces DejaVu Sans and
// the serif faces Liberation Serif. A face the map does not know gets the face of
// its kind (fixed pitch, Japanese, or Latin). Japanese characters missing from a
// Latin font come from IPAGothic, never from a font the system guesses.
#pragma once

#include <QStringList>
#include <string_view>

#include "layout/text_measurer.h"

namespace kv::shell {

// The families to ask for, the mapped one first.
QStringList FontMap_Families(const FontSpec& spec);
// The mapped family of a face name (engine bytes); empty when the map does not
// know the face.
QString FontMap_Family(std::string_view face);

}  // namespace kv::shell
