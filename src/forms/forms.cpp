// Plugging the forms subsystem in; see forms.h.
#include "forms/forms.h"

#include "access/converter.h"
#include "forms/form_builder.h"
#include "forms/image_map.h"
#include "forms/map_reader.h"

namespace kv {

void Forms_Install() {
  static FormBuilderHooks form_hooks;
  Form_SetHooks(&form_hooks);
  Map_SetHooks(&Map_RegistryHooks());
  Format_SetBuiltinConstructor(BuiltinConverter::kMap, MapReader_New);
}

}  // namespace kv
