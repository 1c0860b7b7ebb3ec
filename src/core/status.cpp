// The status stack; see status.h. The stack lives in the window record, which the
// loading subsystem defines; until then the operations have nowhere to write.
#include "core/status.h"

namespace kv {

void Status_Push(BrowserWindow*, int, std::string_view) {}
void Status_Pop(BrowserWindow*) {}
void Status_SetText(BrowserWindow*, int, std::string_view) {}
void Status_SetLevels(BrowserWindow*, int, int) {}
void Status_SetRange(BrowserWindow*, int, int, int) {}
void Status_Advance(BrowserWindow*, int) {}
int Status_Level(BrowserWindow*) {
  return 0;
}
void Status_ShowText(BrowserWindow*, std::string_view) {}

}  // namespace kv
