// The program's preferences record; see preferences.h.
#include "core/preferences.h"

namespace kv {

Preferences& Prefs() {
  static Preferences preferences;
  return preferences;
}

}  // namespace kv
