// Finding kestravon-window; see window_program.h.
#include "window_program.h"

#include "platform/install_layout.h"

namespace kv {

std::string WindowProgram_Path() {
  return platform::FindProgram(kWindowProgramName);
}

}  // namespace kv
